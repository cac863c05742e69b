#pragma once
// Maps the battery's class names to factories, so a stored battery can create any
// component by name. Each library fills it from one explicit register function.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ClassRegistry {
public:
    using Factory = std::function<QObject*(QObject* owner)>;

    template <class T>
    void add(const QString& className) {
        add(className, [](QObject* owner) -> QObject* { return new T(owner); });
    }
    void add(const QString& className, Factory factory);

    bool contains(const QString& className) const { return factories_.contains(className); }
    // A new component owned by `owner`, or null for an unknown class.
    QObject* create(const QString& className, QObject* owner) const;
    // Class names in registration order.
    const QStringList& names() const { return order_; }

private:
    QHash<QString, Factory> factories_;
    QStringList order_;
};
