// What every loader and parser of the platform answers: the value, or the text of what was wrong and
// where. A caller always learns why; whether to log it stays the caller's (or the loader's own) choice.
//
//   Result<Atlas> parsed = parseAtlas(text);
//   if (!parsed) return Error{"atlas: " + parsed.error()};
//   use(*parsed);
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace eng {

// The failure side of a Result: converts to a Result of any type.
struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}                  // NOLINT: a value is a success
    Result(Error error) : m_error(std::move(error.message)) {       // NOLINT: an Error is a failure
        if (m_error.empty()) m_error = "failed";
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & { return *m_value; }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // The value, or `fallback` when there is none.
    T valueOr(T fallback) const& { return m_value ? *m_value : std::move(fallback); }
    T valueOr(T fallback) && { return m_value ? std::move(*m_value) : std::move(fallback); }

    // What was wrong; empty when ok().
    const std::string& error() const { return m_error; }

private:
    std::optional<T> m_value;
    std::string m_error;
};

}  // namespace eng
