#pragma once
class ClassRegistry;
// The classes of every test family, in the order the stored batteries know them.
void registerTaskClasses(ClassRegistry& registry);
