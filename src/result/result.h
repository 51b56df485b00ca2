// How a host function that can fail says so: it returns a result::Of<T>,
// either its value or an Error. The error's message is the text the player or
// the maintainer reads, whole; its kind is what the caller acts on (a missing
// ROM set gets advice, a damaged recording a notice, an unwritable folder a
// log line); the error it wraps, when there is one, stays reachable, and so do
// the details a part attaches (the missing ROM files).
//
// No exception leaves a function that returns one of these. Where failing is
// allowed by design (a preference that cannot be written), the caller says so
// with Ignore(): every other result must be looked at.
#pragma once

#include <any>
#include <cassert>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace result {

// What went wrong, as far as a caller acts on it. The message says the rest.
enum class Kind {
  Failed,      // any other reason; the message says which
  Missing,     // nothing there: no such file, the ROM files not found
  Unreadable,  // there, but it cannot be read (permissions, not a regular file, past a size limit)
  Unwritable,  // the file or its folder cannot be made or replaced
  NotOurs,     // not a file of this program
  Version,     // a file of another version of its format
  Damaged,     // a file of ours whose bytes do not add up (checksum, sizes)
  OtherROMs,   // made on another ROM set
  TooLong,     // past a limit the program sets on its length
  OutOfTime,   // the time allowed for it ran out, or it was told to stop
  Mismatch,    // it ran, and did not come out as it claims (a recording's scores)
  Invalid,     // a malformed option, script line, address or name
  Refused,     // another party said no, or could not be reached (a server, the system)
};

struct Error {
  Kind kind = Kind::Failed;
  std::string message;                 // the whole text, a wrapped cause's included
  std::shared_ptr<const Error> cause;  // the error this one wraps; null when none
  std::any detail;                     // what the failing part adds for its callers (assets::MissingError)

  const std::string& Message() const { return message; }
  // This error or one it wraps is of kind k.
  bool Is(Kind k) const {
    for (const Error* e = this; e; e = e->cause.get())
      if (e->kind == k) return true;
    return false;
  }
  // The detail of type T of this error or of the nearest one it wraps; null when none.
  template <class T>
  const T* As() const {
    for (const Error* e = this; e; e = e->cause.get())
      if (const T* d = std::any_cast<T>(&e->detail)) return d;
    return nullptr;
  }
};

inline Error Fail(Kind kind, std::string message, std::any detail = {}) {
  return Error{kind, std::move(message), nullptr, std::move(detail)};
}
// An error in words of its own (which need not repeat the cause's), wrapping cause.
inline Error Because(Kind kind, std::string message, Error cause, std::any detail = {}) {
  return Error{kind, std::move(message), std::make_shared<const Error>(std::move(cause)), std::move(detail)};
}
// "context: cause's message", of the cause's kind unless given, the cause kept.
inline Error Wrap(std::string context, Error cause) {
  Kind k = cause.kind;
  std::string msg = std::move(context) + ": " + cause.message;
  return Error{k, std::move(msg), std::make_shared<const Error>(std::move(cause)), {}};
}
inline Error Wrap(Kind kind, std::string context, Error cause) {
  Error e = Wrap(std::move(context), std::move(cause));
  e.kind = kind;
  return e;
}

// A value of T or an error.
template <class T>
class [[nodiscard]] Of {
 public:
  Of(T value) : v(std::in_place_index<0>, std::move(value)) {}
  Of(Error error) : v(std::in_place_index<1>, std::move(error)) {}
  template <class U>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, Error>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, Of>) && (!std::is_same_v<std::remove_cvref_t<U>, T>)
  Of(U&& value) : v(std::in_place_index<0>, T(std::forward<U>(value))) {}

  bool ok() const { return v.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return check(), std::get<0>(v); }
  const T& value() const& { return check(), std::get<0>(v); }
  T&& value() && { return check(), std::get<0>(std::move(v)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or fallback when there is none.
  T value_or(T fallback) const& { return ok() ? std::get<0>(v) : std::move(fallback); }

  // The error; only when !ok() (as value() only when ok(): the other is a
  // fault of the caller).
  const Error& error() const {
    assert(!ok());
    return std::get<1>(v);
  }
  // The error's kind, or nothing on success.
  std::optional<Kind> kind() const {
    if (ok()) return std::nullopt;
    return std::get<1>(v).kind;
  }
  // The error's message; empty on success.
  std::string message() const { return ok() ? std::string() : std::get<1>(v).message; }
  // The failure is allowed here by design; the caller goes on without the value.
  void Ignore() const {}

  // Both hold equal values, or both failed with the same kind and message.
  friend bool operator==(const Of& a, const Of& b)
    requires requires(const T& t) { t == t; }
  {
    if (a.ok() != b.ok()) return false;
    if (a.ok()) return std::get<0>(a.v) == std::get<0>(b.v);
    return a.error().kind == b.error().kind && a.error().message == b.error().message;
  }
  // Holds a value equal to v.
  template <class U>
  friend bool operator==(const Of& r, const U& v)
    requires(!std::is_same_v<U, Of>) && requires(const T& t) { t == v; }
  {
    return r.ok() && std::get<0>(r.v) == v;
  }

 private:
  void check() const { assert(ok()); }
  std::variant<T, Error> v;
};

// Success with no value, or an error.
template <>
class [[nodiscard]] Of<void> {
 public:
  Of() = default;
  Of(Error error) : err(std::move(error)) {}

  bool ok() const { return !err.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok());
    return *err;
  }
  std::optional<Kind> kind() const {
    if (ok()) return std::nullopt;
    return err->kind;
  }
  std::string message() const { return ok() ? std::string() : err->message; }
  void Ignore() const {}

 private:
  std::optional<Error> err;
};

using Done = Of<void>;

}  // namespace result
