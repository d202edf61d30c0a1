/*
 * Gives the library one exception root that carries a std::string message, with derived classes
 * generated by macro that add only a type to catch by.
 */
#pragma once
// Exception classes of the runtime library. Every error the library raises derives from qv::Exception.

#include <exception>
#include <string>

namespace qv {

class Exception : public std::exception {
 public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  // Points into FMessage, so the text lives only as long as the exception object.
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

#define QV_EXCEPTION_CLASS(Name, Base) \
  class Name : public Base {           \
   public:                             \
    using Base::Base;                  \
  };

QV_EXCEPTION_CLASS(EConvertError, Exception)
QV_EXCEPTION_CLASS(EListError, Exception)
QV_EXCEPTION_CLASS(EInvalidCast, Exception)
QV_EXCEPTION_CLASS(EReadError, Exception)
QV_EXCEPTION_CLASS(EComponentError, Exception)
QV_EXCEPTION_CLASS(EInvalidArgument, Exception)

}  // namespace qv
