#pragma once
class ClassRegistry;
// The painted controls of the test window, in the order the stored batteries know them.
void registerControlsClasses(ClassRegistry& registry);
