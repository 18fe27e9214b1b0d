// The tests run `sim --report` as the runner does: the runner's main sets the report writer, gtest's
// main does not.
#include "autoplay/Report.h"
#include "runner/SimCommand.h"

namespace {
const bool kTestsWriteReports = (mc::setAutoplayReportWriter(&mc::autoplay::writeReport), true);
}
