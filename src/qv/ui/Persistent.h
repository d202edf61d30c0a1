#pragma once
// TPersistent: objects that can copy their settings from one another and be written to form files.

#include <string>

#include "qv/rtl/Object.h"

namespace qv {

class TPersistent : public TObject {
  QV_CLASS(TPersistent)
 public:
  // Copies Source's settings into this object. The base asks Source to AssignTo this object; a pair that
  // neither side supports raises EConvertError naming both classes.
  virtual void Assign(const TPersistent* Source);

  // Objects written to a form as one string instead of nested properties (bitmaps, as a PNG data URI).
  virtual bool IsStreamedAsString() const { return false; }
  virtual std::string GetStreamString() const { return {}; }
  virtual void SetStreamString(const std::string& /*Value*/) {}

  // The object that owns this one in a form (a collection for its items, an element for its font), or null.
  virtual TPersistent* GetOwner() const { return nullptr; }
  virtual std::string GetNamePath() const { return ClassName(); }

 protected:
  // Copies this object's settings into Dest; the base raises EConvertError.
  virtual void AssignTo(TPersistent* Dest) const;
  void AssignError(const TPersistent* Source) const;
};

// A persistent object that also implements interfaces; interfaces here are not reference counted, so it adds
// nothing but the name.
class TInterfacedPersistent : public TPersistent {
  QV_CLASS(TInterfacedPersistent)
};

}  // namespace qv
