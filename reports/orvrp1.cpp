// The daily activity report. Not built yet: it returns at once.
#include "reports/report_outcome.h"

namespace orviks {
ReportOutcome ORVRP1(char (&)[8], const char (&)[40], PrinterUse) { return {}; }
}  // namespace orviks
