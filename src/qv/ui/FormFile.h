#pragma once
// Form files: components and their published properties as JSON.
//
//   { "qvchart": 1,
//     "components": [ { "class": "TQVLineChart", "name": "Line1", "properties": { "Caption": "2024" } } ] }
//
// A property is written when its stored-ness test says so, or else when it differs from its default. Values:
// integers and floats as JSON numbers (NaN and infinities as "NaN", "Inf", "-Inf"), booleans, strings,
// colours as "#AARRGGBB" ("#RRGGBB" is read as opaque), enumerations by member name, sets as arrays of member
// names, sub-objects as nested objects (written only when something inside is), objects streamed as a string
// as that string, string lists as arrays of strings, collections as an object with their own properties and
// "items", component references by the name of a component of the same form (absent for none; references to
// unnamed components or to components outside the form are not written).
//
// Reading creates each component through the class registry with the form as owner, with csLoading set
// (csReading too while its properties are read), sets the properties in file order, resolves references once
// every component exists, then calls Loaded on each component in file order. Loaded is called on components
// only: a component passes it on to its collections and sub-objects. Bad input raises EReadError naming the
// component and the property path ("Line1.Pen.Color: ..."), or the line and column of a JSON syntax error; a
// failed read leaves nothing behind.

#include <memory>
#include <string>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Component.h"

namespace qv {

QV_EXCEPTION_CLASS(EWriteError, Exception)

// The root of a form read from a file: it owns the form's components, in file order.
class TForm : public TComponent {
  QV_CLASS(TForm)
 public:
  explicit TForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // The folder of the form's file (empty for a form read from a string): files a form names are found there.
  const std::string& GetFolder() const noexcept { return FFolder; }
  void SetFolder(const std::string& Value) { FFolder = Value; }

 private:
  std::string FFolder;
};

struct TFormReadOptions {
  bool Designing = false;  // read every component with csDesigning set
};

std::unique_ptr<TForm> ReadForm(const std::string& Json, const TFormReadOptions& Options = {});
// Raises EReadError when the file cannot be read; messages start with the path.
std::unique_ptr<TForm> ReadFormFile(const std::string& Path, const TFormReadOptions& Options = {});
// The components owned by Root, in order, pretty printed (two spaces, properties in declaration order).
std::string WriteForm(const TComponent& Root);
// Raises EWriteError when the file cannot be written.
void WriteFormFile(const TComponent& Root, const std::string& Path);

// The stored published properties of one object as a JSON object, written as in a form.
std::string WriteProperties(const TObject& Object);
// Sets Object's published properties from a JSON object, read as in a form; component references are looked
// up among Root's components (an error without Root).
void ReadProperties(TObject& Object, const std::string& Json, TComponent* Root = nullptr);

}  // namespace qv
