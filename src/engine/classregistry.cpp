/*
 * Maps class names to factories. order_ keeps the order of first registration, while adding a name
 * again only replaces its factory.
 */
#include "classregistry.h"

void ClassRegistry::add(const QString& className, Factory factory) {
    if (!factories_.contains(className)) order_.append(className);
    factories_.insert(className, std::move(factory));
}

QObject* ClassRegistry::create(const QString& className, QObject* owner) const {
    const auto it = factories_.constFind(className);
    if (it == factories_.constEnd()) return nullptr;
    QObject* obj = (*it)(owner);
    return obj;
}
