#pragma once
class ClassRegistry;
// The step classes of the battery engine, in the order the stored batteries know them.
void registerEngineClasses(ClassRegistry& registry);
