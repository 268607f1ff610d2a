// The month calendar. Not built yet: it returns at once.
#include "reports/report_outcome.h"

namespace orviks {
ReportOutcome ORVCAL(const char (&)[5], PrinterUse) { return {}; }
}  // namespace orviks
