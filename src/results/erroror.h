#pragma once
// The value a results operation produces, or the text of the error that stopped it. Errors
// are values here: the caller decides whether the operator sees them, nothing is thrown.

#include <QString>
#include <optional>
#include <utility>

template <class T>
class ErrorOr {
public:
    ErrorOr(T value) : value_(std::move(value)) {}
    static ErrorOr failure(QString error) { return ErrorOr(std::move(error), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const QString& error() const { return error_; }

private:
    ErrorOr(QString error, int) : error_(std::move(error)) {}
    std::optional<T> value_;
    QString error_;
};

// An operation with nothing to return: either done, or the error text.
template <>
class ErrorOr<void> {
public:
    ErrorOr() = default;
    static ErrorOr failure(QString error) {
        ErrorOr e;
        e.failed_ = true;
        e.error_ = std::move(error);
        return e;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};
