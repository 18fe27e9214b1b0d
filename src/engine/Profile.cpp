/*
 * Folds one frame's profile into another field by field, either summing or keeping peaks; a field
 * added to FrameProfile needs a line in both.
 */
#include "engine/Profile.h"

#include <algorithm>

namespace eng {

void FrameProfile::add(const FrameProfile& o) {
    input += o.input;
    start += o.start;
    triggers += o.triggers;
    updates += o.updates;
    routines += o.routines;
    destroy += o.destroy;
    drawList += o.drawList;
    drawCalls += o.drawCalls;
    triangles += o.triangles;
}

// Each field peaks separately, so the result can mix different frames and its stepTotal() may
// exceed that of any single one.
void FrameProfile::keepMax(const FrameProfile& o) {
    input = std::max(input, o.input);
    start = std::max(start, o.start);
    triggers = std::max(triggers, o.triggers);
    updates = std::max(updates, o.updates);
    routines = std::max(routines, o.routines);
    destroy = std::max(destroy, o.destroy);
    drawList = std::max(drawList, o.drawList);
    drawCalls = std::max(drawCalls, o.drawCalls);
    triangles = std::max(triangles, o.triangles);
}

}  // namespace eng
