// The inquiries. Not built yet: the entry point returns at once.
#include "main/inquiry.h"

namespace orviks {
void run_inquiry(App&, InquiryKind) {}
}  // namespace orviks
