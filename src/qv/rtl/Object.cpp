/*
 * Defines the root class record, whose null Parent ends an InheritsFrom walk, and the cast error.
 */
#include "qv/rtl/Object.h"

#include "qv/rtl/Exceptions.h"

namespace qv {

const TClassInfo TObject::ClassInfo_ = {"TObject", nullptr, nullptr, nullptr, 0};

void RaiseInvalidCast(const TObject* Obj, TClass Target) {
  throw EInvalidCast("Invalid class typecast: " + Obj->ClassName() + " is not a " + Target->Name);
}

}  // namespace qv
