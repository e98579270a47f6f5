#pragma once
// Classes of the base library's class catalogue whose code lives in the OS layer.

namespace kvr::os {

// Makes the base library's catalogue able to create the stored path and the file and
// directory parameters for their UIDs. The start-up calls it after
// kvr::base::initializeModule; calling it again changes nothing.
void initializeBaseClasses();

} // namespace kvr::os
