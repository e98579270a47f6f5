#pragma once
// The conversion functions of the base library's version transitions. Each receives
// the stored array of one object through the context; elements are added silently.

namespace kvr::base {

class VersionTransitionContext;

// For transitions whose data needs no change.
void convertNothing(VersionTransitionContext& context);
// File parameters gain the Bool "emptyAllowed" = false.
void addEmptyAllowed(VersionTransitionContext& context);
// Every item of a log sequence's "LogItems", and its chain of causes, gets the newer
// log-item form: Bool "important" becomes Int "importance" (75 when it was true, else
// 50); "function", "class" and "description" are renamed "functionText", "classText"
// and "comment". A missing element among these fails the conversion.
void convertLogItems(VersionTransitionContext& context);

} // namespace kvr::base
