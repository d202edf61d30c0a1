/*
 * Fallback half of a two-step copy: Assign hands the work to the source's AssignTo, whose base
 * version raises EConvertError through the destination.
 */
#include "qv/ui/Persistent.h"

#include "qv/rtl/Exceptions.h"

namespace qv {

QV_DEFINE_CLASS(TPersistent, TObject, nullptr, nullptr, 0)
QV_DEFINE_CLASS(TInterfacedPersistent, TPersistent, nullptr, nullptr, 0)

void TPersistent::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    throw EConvertError("Cannot assign a nil to a " + ClassName());
  }
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

// Runs on the destination, so ClassName() names the target and Source the object refused.
void TPersistent::AssignError(const TPersistent* Source) const {
  std::string from = Source != nullptr ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

}  // namespace qv
