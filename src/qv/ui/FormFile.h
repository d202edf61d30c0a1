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
// Dates: every floating-point property (TDateTime ones included) also reads an ISO 8601 date or date-time
// string, "2003-09-19", "2003-09-19T14:30" or "2003-09-19T14:30:05.250" (a trailing "Z" is allowed, no other
// zone), as days since 1899-12-30; it is written back as that number.
//
// Reading creates each component through the class registry with the form as owner, with csLoading set
// (csReading too while its properties are read), sets the properties in file order, resolves references once
// every component exists, then calls Loaded on each component in file order. Loaded is called on components
// only: a component passes it on to its collections and sub-objects.
//
// The reader streams: it parses the text piece by piece and sets each property, and adds each collection item,
// as soon as it is read, so that a form of a million values never exists twice in memory (once as a document,
// once as objects). A collection's items are added inside one update bracket. Only an entry that gives its
// "properties" before its "class" or "name" has those properties held until both are known. Writing streams
// as well: WriteForm(Root, Out) writes each value as it goes.
//
// Bad input raises EReadError naming the component and the property path ("Line1.Pen.Color: ..."), or the line
// and column of a JSON syntax error or of a number out of range; a failed read leaves nothing behind. Names and
// values taken from the file are quoted with escapes in messages, which never hold raw control characters.
// Unknown properties, classes and enumeration members get the nearest name as a suggestion; the members of a
// small enumeration are listed.
//
// Limits (TFormLimits; a reader refuses input past any of them with one clear line):
//   form file size             1 GiB (1,073,741,824 bytes)
//   nesting depth              64 levels of JSON objects and arrays
//   string length              1 MiB (1,048,576 bytes) for texts: captions, strings of string lists, path
//                              mark-up, names; 256 MiB for objects streamed as a string (bitmaps as PNG data)
//   items of one collection    100,000,000 (values per series included)
//   control size in pixels     20,000 for Width and Height (and their NaN and infinities are refused; negative
//                              sizes are clamped to 0 by the setters)
// Duplicate keys in an object are refused, as are enumeration ordinals outside their enumeration.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Component.h"

namespace qv {

QV_EXCEPTION_CLASS(EWriteError, Exception)

// Sets the loading states (csLoading, csReading, csWriting) of components while a form is read or written.
class TFormFiler {
 public:
  static void SetState(const TComponent& Component, TComponentStateItem Item, bool Value);

  // Sets a state for a scope.
  class TStateGuard {
   public:
    TStateGuard(const TComponent& C, TComponentStateItem Item) : FC(C), FItem(Item) { SetState(C, Item, true); }
    ~TStateGuard() { SetState(FC, FItem, false); }
    TStateGuard(const TStateGuard&) = delete;
    TStateGuard& operator=(const TStateGuard&) = delete;

   private:
    const TComponent& FC;
    TComponentStateItem FItem;
  };
};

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

// Process-wide state that components take from when they are made (the chart colour rotation registers
// here): reading a form restarts each such state first, so that a form reads alike whatever was read or made
// before it, and writing a form leaves it as it was (the writer makes fresh objects to compare with).
struct TFormProcessState {
  void (*Restart)();  // the state a form is read from
  int64_t (*Get)();
  void (*Set)(int64_t);
};
// Registers State for the life of the program (a static registration object in the unit that keeps it).
struct TFormProcessStateRegistration {
  explicit TFormProcessStateRegistration(const TFormProcessState& State);
};
// Keeps every registered state for a scope: restores on destruction what it held on construction.
class TFormProcessStateGuard {
 public:
  TFormProcessStateGuard();
  ~TFormProcessStateGuard();
  TFormProcessStateGuard(const TFormProcessStateGuard&) = delete;
  TFormProcessStateGuard& operator=(const TFormProcessStateGuard&) = delete;
  // Restarts every registered state.
  static void RestartAll();

 private:
  std::vector<int64_t> FSaved;
};

// What a reader accepts; the defaults are far beyond any real chart (see the list above).
struct TFormLimits {
  uint64_t FileSize = uint64_t{1} << 30;    // bytes of form text
  int32_t Depth = 64;                       // levels of nested JSON objects and arrays
  uint64_t TextLength = uint64_t{1} << 20;  // bytes of one string
  uint64_t DataLength = uint64_t{1} << 28;  // bytes of one object streamed as a string
  int64_t CollectionItems = 100000000;      // items of one collection
  double PixelSize = 20000;                 // Width and Height of controls
};

struct TFormReadOptions {
  bool Designing = false;  // read every component with csDesigning set
  TFormLimits Limits = {};
};

std::unique_ptr<TForm> ReadForm(const std::string& Json, const TFormReadOptions& Options = {});
// Raises EReadError when the file cannot be read; messages start with the path.
std::unique_ptr<TForm> ReadFormFile(const std::string& Path, const TFormReadOptions& Options = {});
// The components owned by Root, in order, pretty printed (two spaces, properties in declaration order).
std::string WriteForm(const TComponent& Root);
// The same text written to Out as it is made. Raises EWriteError when Out fails.
void WriteForm(const TComponent& Root, std::ostream& Out);
// Raises EWriteError when the file cannot be written; a failed write leaves no file behind. A TForm root is
// written as a form in the file's folder (FormFolderOfFile): the files it names are named from there.
void WriteFormFile(const TComponent& Root, const std::string& Path);
// The folder of a form file at Path, from which its file names count ("." for a name without a folder).
std::string FormFolderOfFile(const std::string& Path);

// Every published property of the components owned by Root that a form could set, whether it differs from its
// default or not (only what a stored-ness test keeps out is left out), in the layout of WriteForm: the whole
// state that a form file carries, to compare two forms by.
std::string WritePublishedState(const TComponent& Root);

// The stored published properties of one object as a JSON object, written as in a form.
std::string WriteProperties(const TObject& Object);
// Sets Object's published properties from a JSON object, read as in a form; component references are looked
// up among Root's components (an error without Root).
void ReadProperties(TObject& Object, const std::string& Json, TComponent* Root = nullptr,
                    const TFormLimits& Limits = {});

}  // namespace qv
