/*
 * Builds a form and its components, or fills one existing object, from JSON text held in memory or
 * read from a file in pieces. The JSON parser pulls bytes through an iterator over the source and
 * sends events to the reader, which keeps a stack of frames for the open objects and arrays and
 * sets properties as their values arrive. Properties that come before their component's class and
 * name are taped and replayed. References to components wait until the parse is over, and Loaded
 * runs after they are set. Failures are reported with a property path or a line and column.
 */
#include "qv/ui/FormFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/DateISO.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TForm, TComponent, (MakeInstance<TForm, TComponent>), nullptr, 0)
static const TClassRegistration FormRegistration(TForm::StaticClass());

// The component is taken as const although its state changes, so a caller must not pass one that
// was defined const.
void TFormFiler::SetState(const TComponent& Component, TComponentStateItem Item, bool Value) {
  const_cast<TComponent&>(Component).SetState(Item, Value);
}

// ---- process-wide state

namespace {
// A function-local static is built on first use, so a registration that runs during the static
// initialization of another source file still finds a constructed list.
std::vector<TFormProcessState>& ProcessStates() {
  static std::vector<TFormProcessState> States;
  return States;
}
}  // namespace

TFormProcessStateRegistration::TFormProcessStateRegistration(const TFormProcessState& State) {
  ProcessStates().push_back(State);
}

// Saves the value of each registered state in registration order. The destructor relies on that
// order to hand each value back to the state it came from.
TFormProcessStateGuard::TFormProcessStateGuard() {
  for (const TFormProcessState& s : ProcessStates()) FSaved.push_back(s.Get());
}

TFormProcessStateGuard::~TFormProcessStateGuard() {
  const std::vector<TFormProcessState>& states = ProcessStates();
  // Pairing by index holds because the list is only appended to. A state registered after the
  // guard was made has no saved value and is left as it is.
  for (size_t i = 0; i < FSaved.size() && i < states.size(); ++i) states[i].Set(FSaved[i]);
}

// Read calls this before it makes a form, so the registered states start afresh for each form
// read.
void TFormProcessStateGuard::RestartAll() {
  for (const TFormProcessState& s : ProcessStates()) s.Restart();
}

namespace {

using TJson = nlohmann::ordered_json;

// Names the list of items inside a collection's object. It is not a published property, so Key and
// NamesOf handle it beside the property list.
constexpr const char* ItemsKey = "items";

using TStateGuard = TFormFiler::TStateGuard;

const TPropertyList& PropertiesOf(const TObject& O) { return PublishedProperties(O.ClassType()); }

// Accepts exactly # and 6 or 8 hex digits; six digits get full alpha. "#FF0000" gives 0xFFFF0000
// and "#80FF0000" gives 0x80FF0000. Color is left untouched when the text is refused.
bool ParseColor(const std::string& S, uint32_t& Color) {
  if ((S.size() != 9 && S.size() != 7) || S[0] != '#') return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(S.data() + 1, S.data() + S.size(), v, 16);
  // The end check refuses text that is hex only at its start: "#12345G" stops at the G, before the
  // end of the string.
  if (ec != std::errc() || end != S.data() + S.size()) return false;
  Color = S.size() == 7 ? (0xFF000000u | v) : v;
  return true;
}

// A persistent object can tell its name path; for other objects the class name has to do as the
// label.
std::string LabelOf(const TObject& O) {
  if (O.InheritsFrom(TPersistent::StaticClass())) return static_cast<const TPersistent&>(O).GetNamePath();
  return O.ClassName();
}

// ---- messages

bool IsPlainName(std::string_view S) {
  // An empty or long name is not plain, so Shown quotes it. Bytes from 0x80 up pass below, which
  // lets UTF-8 letters through unquoted.
  if (S.empty() || S.size() > 64) return false;
  return std::all_of(S.begin(), S.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
  });
}

// A name from the file as it appears in a message: as it stands when it is a plain name, else quoted.
std::string Shown(std::string_view S) {
  // Plain names hold no ASCII control characters, so the length comparison matters just for bytes
  // from 0x80 up: if escaping would change the length, the name is quoted instead.
  return IsPlainName(S) && EscapeControlChars(S).size() == S.size() ? std::string(S) : QuotedForMessage(S);
}

// A value from the file for a message: strings quoted, numbers and the rest as JSON.
std::string Described(const TJson& V) {
  if (V.is_string()) return QuotedForMessage(V.get_ref<const std::string&>());
  return V.dump();
}

// The whole message of an error (a qv::Exception's may hold a NUL that what() would stop at).
std::string MessageOf(const std::exception& E) {
  if (const auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
  return E.what();
}

// Escapes the joined text as a whole, so control characters from the path and from the message are
// both covered. An empty Where leaves out the prefix.
[[noreturn]] void Fail(const std::string& Where, const std::string& Message) {
  throw EReadError(EscapeControlChars(Where.empty() ? Message : Where + ": " + Message));
}

// An error of the object model at Where; a message that already starts with that place is not prefixed again.
[[noreturn]] void Fail(const std::string& Where, const std::exception& E) {
  const std::string message = MessageOf(E);
  // With Where "Chart1.Width" and a message "Chart1.Width: too large", the empty place passed on
  // keeps the path from appearing twice.
  Fail(message.starts_with(Where + ": ") ? std::string() : Where, message);
}

const char* KindOf(const TJson& V) {
  switch (V.type()) {
    case TJson::value_t::null:
      return "null";
    case TJson::value_t::boolean:
      return "a boolean";
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
      return "an integer";
    case TJson::value_t::number_float:
      return "a number";
    case TJson::value_t::string:
      return "a string";
    case TJson::value_t::array:
      return "an array";
    case TJson::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// The edit distance of A and B, ignoring ASCII case, with swapped neighbours counting as one edit.
size_t Distance(std::string_view A, std::string_view B) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Three rows are enough for the whole table: prev is the row for i - 1, prev2 the one for i - 2,
  // which the swap case needs, and row is being filled.
  std::vector<size_t> prev2(B.size() + 1), prev(B.size() + 1), row(B.size() + 1);
  for (size_t j = 0; j <= B.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= A.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= B.size(); ++j) {
      size_t cost = lower(A[i - 1]) == lower(B[j - 1]) ? 0 : 1;
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
      // The last two characters of both prefixes are the same pair in opposite order. "Widht"
      // against "Width" therefore costs 1 here, where two substitutions would cost 2.
      if (i > 1 && j > 1 && lower(A[i - 1]) == lower(B[j - 2]) && lower(A[i - 2]) == lower(B[j - 1]))
        row[j] = std::min(row[j], prev2[j - 2] + 1);
    }
    std::swap(prev2, prev);
    // After both swaps prev holds the row just finished and row holds the oldest one, whose
    // contents are overwritten in the next round.
    std::swap(prev, row);
  }
  // The last finished row was swapped into prev. For an empty A no round ran and prev still holds
  // the starting row, which gives the length of B.
  return prev[B.size()];
}

// "; did you mean X?" for the candidate nearest to Name, when one is near enough to be a slip.
template <class TNames>
std::string Suggestion(std::string_view Name, const TNames& Candidates) {
  // Caps the work spent on a message, since the distance takes time proportional to the product of
  // both lengths.
  if (Name.size() > 64) return {};
  // A third of the length, held between 1 and 3: a name of 5 bytes allows 1 edit, one of 6 allows
  // 2, and one of 9 or more allows 3.
  const size_t allowed = std::clamp<size_t>(Name.size() / 3, 1, 3);
  std::string best;
  size_t bestDistance = allowed + 1;
  for (std::string_view c : Candidates) {
    // The difference in length is a lower bound of the distance, so such a candidate can't be near
    // enough and the table is not computed for it.
    if (c.size() > Name.size() + allowed || c.size() + allowed < Name.size()) continue;
    size_t d = Distance(Name, c);
    // The strict comparison keeps the first of equally near candidates, so the order of the
    // candidates decides ties.
    if (d < bestDistance) {
      bestDistance = d;
      best = std::string(c);
    }
  }
  return best.empty() ? std::string() : "; did you mean " + best + "?";
}

// Leaves out read-only properties, as PropertyValue would refuse a name suggested from them. The
// views borrow the names and are meant for use while the list exists.
std::vector<std::string_view> NamesOf(const TPropertyList& List, bool Collection) {
  std::vector<std::string_view> names;
  for (const TPropInfo& p : List)
    if (!p.ReadOnly()) names.emplace_back(p.Name);
  if (Collection) names.emplace_back(ItemsKey);
  return names;
}

std::string UnknownMember(const std::string& Name, const TEnumTypeInfo& Type) {
  std::string message = "unknown member " + QuotedForMessage(Name) + " of " + Type.Name;
  message += Suggestion(Name, Type.Members);
  // Short enumerations are listed in full; for longer ones the message has to get by with the
  // suggestion.
  if (Type.Members.size() <= 12) {
    message += " (one of ";
    for (size_t i = 0; i < Type.Members.size(); ++i) message += (i > 0 ? ", " : "") + std::string(Type.Members[i]);
    message += ")";
  }
  return message;
}

std::string ComponentClassSuggestion(const std::string& Name) {
  std::vector<std::string_view> names;
  // Keeps to the classes CreateComponent would accept: components that have a factory.
  for (TClass c : RegisteredClasses())
    if (c->InheritsFrom(TComponent::StaticClass()) && c->Factory != nullptr) names.emplace_back(c->Name);
  std::sort(names.begin(), names.end());  // the same suggestion on every run
  return Suggestion(Name, names);
}

// ---- the text being read

// The form text, from memory or read from a file in pieces, with what is needed to tell the line and column
// of a byte near the current reading position (for messages). Reading from a file refuses more than Limit
// bytes.
class TSource {
 public:
  // Borrows Data, which must outlive the source. FFd stays -1, so Refill reports the end as soon
  // as these bytes are used up.
  TSource(const char* Data, size_t Size) : FBegin(Data), FPos(Data), FEnd(Data + Size) {}
  // Starts with an empty window over a buffer of 262144 bytes, so the first call of AtEnd reads
  // the first piece. The descriptor is borrowed and stays open.
  TSource(int Fd, uint64_t Limit) : FFd(Fd), FLimit(Limit), FBuffer(size_t{1} << 18) {
    FBegin = FPos = FEnd = FBuffer.data();
  }

  // Has a side effect: when the held bytes are used up it reads the next piece. Current and Next
  // do not check, so they need a call of this that returned false first.
  bool AtEnd() { return FPos == FEnd && !Refill(); }
  char Current() const { return *FPos; }
  void Next() { ++FPos; }

  // The line and column (both from 1; columns count characters) of the byte at offset End.
  void Position(uint64_t End, size_t& Line, size_t& Column) const {
    // Counting starts from the line and column stored for FBase, because earlier bytes are no
    // longer held. An End before FBase therefore yields the position of FBase, and one past the
    // held bytes is cut back to their end.
    uint64_t available = FBase + static_cast<uint64_t>(FEnd - FBegin);
    End = std::min(End, available);
    Line = FLine;
    Column = FColumn;
    if (End > FBase) Count(FBegin, static_cast<size_t>(End - FBase), Line, Column);
  }

 private:
  // Reads the next piece of the file; false at its end.
  bool Refill() {
    if (FFd < 0) return false;
    // Everything read so far is counted but its last byte, which is kept: an error may point one byte back.
    size_t keep = 0;
    if (FEnd > FBegin) {
      // With 10 bytes held from offset 0, nine are counted, FBase becomes 9 and the tenth moves to
      // the front of the buffer. At the end of the file one byte is held and done is 0, so
      // repeated calls change nothing.
      size_t done = static_cast<size_t>(FEnd - FBegin) - 1;
      Count(FBegin, done, FLine, FColumn);
      FBase += done;
      // Must come before the read, which overwrites the rest of the buffer.
      FBuffer[0] = FEnd[-1];
      keep = 1;
    }
    ssize_t n;
    // A read interrupted by a signal has failed without data and is simply repeated.
    do {
      n = ::read(FFd, FBuffer.data() + keep, FBuffer.size() - keep);
    } while (n < 0 && errno == EINTR);
    if (n < 0) Fail("", std::string("cannot read the form file (") + std::strerror(errno) + ")");
    FBegin = FBuffer.data();
    // Parsing goes on after the kept byte, which was already handed out and stays just for
    // Position.
    FPos = FBegin + keep;
    FEnd = FPos + n;
    FRead += static_cast<uint64_t>(n);
    // Checked on the running total after each piece, so the limit holds even where no size could
    // be known beforehand. A file of exactly FLimit bytes passes.
    if (FRead > FLimit)
      Fail("Form file", "larger than the limit of " + std::to_string(FLimit) + " bytes for a form file");
    return n > 0;
  }

  static void Count(const char* P, size_t N, size_t& Line, size_t& Column) {
    const char* end = P + N;
    const char* last = nullptr;
    for (const char* q = P; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)))); ++q) {
      ++Line;
      last = q;
    }
    // Only the part after the last newline matters for the column. Without a newline the count
    // goes on from the column passed in.
    if (last != nullptr) {
      Column = 1;
      P = last + 1;
    }
    // Bytes of the form 10xxxxxx continue a UTF-8 character and do not start a new column.
    for (; P < end; ++P)
      if ((static_cast<unsigned char>(*P) & 0xC0) != 0x80) ++Column;
  }

  // FBegin, FPos and FEnd mark the held bytes, the next one to hand out and the end. For a file
  // they point into FBuffer, so copying a source would leave the copy pointing into the original's
  // buffer.
  const char* FBegin;  // the first byte held (at offset FBase of the text)
  const char* FPos;
  const char* FEnd;
  int FFd = -1;
  uint64_t FLimit = 0;
  // Counts the bytes read in total, for the limit; FBase is lower, as the held bytes are not in it
  // yet.
  uint64_t FRead = 0;
  uint64_t FBase = 0;
  size_t FLine = 1, FColumn = 1;  // at FBase
  std::vector<char> FBuffer;
};

// The source as the parser's input: a default-made iterator is the end.
class TSourceIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TSourceIterator() = default;
  // Copies share the one source and its position, so advancing one advances them all. That is why
  // the iterator is no more than an input iterator.
  explicit TSourceIterator(TSource& Source) : FSource(&Source) {}
  // Valid once a comparison with the end iterator has come out unequal, since that comparison is
  // what loads the next piece.
  char operator*() const { return FSource->Current(); }
  TSourceIterator& operator++() {
    FSource->Next();
    return *this;
  }
  // Tells just whether both are at the end: two iterators inside the text compare equal wherever
  // they stand. The comparison may read from the file and so may throw.
  bool operator==(const TSourceIterator& Other) const { return AtEnd() == Other.AtEnd(); }
  bool operator!=(const TSourceIterator& Other) const { return !(*this == Other); }

 private:
  bool AtEnd() const { return FSource == nullptr || FSource->AtEnd(); }
  TSource* FSource = nullptr;
};

// ---- the reader

// What a JSON value turned out to be when it is not a scalar.
enum class TOpen : uint8_t { None, Object, Array };

// For a form the nesting is Document, Components, Entry, Object. An Object can hold further
// Objects, Items, Set and Strings, and Items holds Objects. When a single object is read, its
// Object frame is the bottom one.
enum class TFrameKind : uint8_t { Document, Components, Entry, Object, Items, Set, Strings };

// One event of the JSON text, kept while an entry's properties wait for its class and name.
struct TTapeEvent {
  enum TKind : uint8_t { Scalar, Key, StartObject, EndObject, StartArray, EndArray };
  TKind Kind;
  TJson Value;       // Scalar
  // Has to be a copy, because the parser reuses its own text buffer before the tape is replayed.
  std::string Text;  // Key, or the text of a floating-point number
};

// An open JSON object or array and what it is read into.
struct TFrame {
  TFrameKind Kind = TFrameKind::Document;
  // Its part of the property path: a name, or an index into the array around it; a root starts a path.
  std::string Name;
  int64_t Index = -1;
  bool Root = false;

  TObject* Target = nullptr;  // Object: the object read into; Set: the object holding the set
  const TPropertyList* Props = nullptr;
  bool Collection = false;
  std::vector<bool> Seen;           // keys read so far: Object by property index (items last), others by slot
  std::string Key;                  // the key whose value comes next
  const TPropInfo* Prop = nullptr;  // Object: the property of Key (null for items); Set: the set property
  bool Anchored = false;            // an item: its anchor is on the reader's list
  std::unique_ptr<TStateGuard> Reading;

  int64_t Count = 0;             // array elements read so far
  TCollection* Items = nullptr;  // Items: the collection, in an update bracket while the frame is open
  uint64_t Bits = 0;             // Set
  TStrings* Lines = nullptr;     // Strings
  std::vector<std::string> Read;

  // Entry
  std::string ClassName, ComponentName;
  bool HasClass = false, HasName = false;
  TComponent* Component = nullptr;
  std::unique_ptr<std::vector<TTapeEvent>> Tape;

  // Clears field by field so that a reused frame keeps the memory of its strings and vectors. A
  // new field must be reset here as well, or it would carry its value over from an earlier frame.
  void Reset(TFrameKind AKind) {
    Kind = AKind;
    Name.clear();
    Index = -1;
    Root = false;
    Target = nullptr;
    Props = nullptr;
    Collection = false;
    Seen.clear();
    Key.clear();
    Prop = nullptr;
    Anchored = false;
    // Destroys the state guard, which ends the reading state of the component when its frame is
    // popped.
    Reading.reset();
    Count = 0;
    Items = nullptr;
    Bits = 0;
    Lines = nullptr;
    Read.clear();
    ClassName.clear();
    ComponentName.clear();
    HasClass = HasName = false;
    Component = nullptr;
    Tape.reset();
  }
};

// Reads a form (or the properties of one object) from the events of a JSON parser, setting each property as
// its value arrives. Every failure raises EReadError; the caller discards what was made.
class TReader {
 public:
  // Reads a whole form into Form (its owner and the root of references).
  TReader(TForm& Form, const TFormLimits& Limits, TSource& Source)
      : FRoot(&Form), FForm(&Form), FLimits(Limits), FSource(Source) {}
  // Reads one JSON object into Single; references are looked up among Root's components.
  TReader(TObject& Single, TComponent* Root, const TFormLimits& Limits, TSource& Source)
      : FRoot(Root), FSingle(&Single), FLimits(Limits), FSource(Source) {}

  // After a complete parse the stack is empty and the loop does nothing.
  ~TReader() {
    // Left by an exception: close the open update brackets, innermost first, dropping their errors so that
    // the first one goes on.
    for (size_t i = FTop; i-- > 0;) {
      TFrame& f = FFrames[i];
      if (f.Items != nullptr) {
        TCollection* c = f.Items;
        // Cleared first, so the bracket is not ended a second time through this frame.
        f.Items = nullptr;
        try {
          c->EndUpdate();
        } catch (...) {
        }
      }
      f.Reading.reset();
    }
  }
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // The components read, with their labels for messages, in file order.
  const std::vector<std::pair<TComponent*, std::string>>& Components() const { return FComponents; }

  // ---- the parser's events
  bool null() { return Scalar(TJson()); }
  bool boolean(bool V) { return Scalar(TJson(V)); }
  bool number_integer(int64_t V) { return Scalar(TJson(V)); }
  bool number_unsigned(uint64_t V) { return Scalar(TJson(V)); }
  bool number_float(double V, const std::string& Text) {
    // The text stays reachable while the value is handled: Scalar copies it to the tape, and Float
    // quotes it in messages about sizes, where the double might print differently.
    FNumberText = &Text;
    Scalar(TJson(V));
    FNumberText = nullptr;
    return true;
  }
  bool string(std::string& V) {
    // This limit covers string values of all kinds. Texts, names and string list lines meet a
    // second one in CheckText, while a string passed to SetStreamString meets just this one.
    if (V.size() > FLimits.DataLength) Fail(Here(), "a string of " + std::to_string(V.size()) + TooLong());
    // The parser allows its string to be moved from, which spares a copy of long data.
    return Scalar(TJson(std::move(V)));
  }
  bool binary(TJson::binary_t&) { return true; }  // never produced by JSON text
  bool start_object(size_t) { return Start(TOpen::Object); }
  bool start_array(size_t) { return Start(TOpen::Array); }
  bool end_object() { return End(TTapeEvent::EndObject); }
  bool end_array() { return End(TTapeEvent::EndArray); }
  bool key(std::string& K) {
    // Keys seen during taping belong to an object that has no frame yet, so they must not reach
    // Key.
    if (FTaping) return Record({TTapeEvent::Key, TJson(), std::move(K)});
    return Key(K);
  }
  [[noreturn]] bool parse_error(size_t Byte, const std::string& Token, const nlohmann::detail::exception& E) {
    size_t line = 1, column = 1;
    if (E.id == 406) {  // a number beyond the doubles
      // Byte lies at the end of the token, so stepping back by its length finds its first
      // character: a token of 5 bytes ending at 12 starts at offset 7.
      FSource.Position(Byte >= Token.size() ? Byte - Token.size() : 0, line, column);
      std::string number = Token.size() > 40 ? Token.substr(0, 40) + "..." : Token;
      Fail(Here(), "the number " + number + " is out of range (line " + std::to_string(line) + ", column " +
                       std::to_string(column) + ")");
    }
    FSource.Position(Byte == 0 ? 0 : Byte - 1, line, column);
    std::string what = E.what();
    // The library's text has its own position between "parse error" and the first ": ". Cutting
    // there leaves the reason alone, to follow the position worked out above. If the pattern is
    // missing, the whole text is used.
    size_t colon = what.find(": ", what.find("parse error"));
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    Fail("Form file",
         "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason);
  }

  // Sets every reference read, once all components exist.
  void ResolveReferences() {
    // Goes in file order. It must run after the parse, because a reference may name a component
    // that comes later in the file.
    for (const TReference& r : FReferences) {
      // A missing root is an error just when there is a reference to look up, so an object without
      // references can be read with no root.
      if (FRoot == nullptr) Fail(r.Path, "cannot resolve the reference to " + Shown(r.Name) + " outside a form");
      if (!Exists(r.Anchors)) continue;  // the item holding the reference was deleted meanwhile
      TComponent* target = FRoot->FindComponent(r.Name);
      if (target == nullptr) Fail(r.Path, "unresolved reference to " + Shown(r.Name));
      // A property without a ReferenceClass accepts any component.
      if (r.Prop->ReferenceClass != nullptr && !target->InheritsFrom(r.Prop->ReferenceClass))
        Fail(r.Path, Shown(r.Name) + " is a " + target->ClassName() + ", not a " + r.Prop->ReferenceClass->Name);
      try {
        r.Prop->SetObject(*r.Instance, target);
      } catch (const std::exception& e) {
        Fail(r.Path, e);
      }
    }
    // Leaves nothing to set again if this were called a second time.
    FReferences.clear();
  }

 private:
  // A collection item being read, by collection and ID: a collection may delete items while it is read (a
  // limit), so references read inside items are checked for their item before they are set.
  struct TAnchor {
    TCollection* Collection;
    int32_t ID;
  };
  struct TReference {
    TObject* Instance;
    const TPropInfo* Prop;
    std::string Name;
    std::string Path;
    std::vector<TAnchor> Anchors;  // the items around Instance, outermost first
  };

  static bool Exists(const std::vector<TAnchor>& Anchors) {
    // Outermost first, stopping at the first item that is gone: the collections of the later
    // anchors may lie inside that item and be gone with it, so they must not be touched.
    for (const TAnchor& a : Anchors)
      if (a.Collection->FindItemID(a.ID) == nullptr) return false;
    return true;
  }

  std::string TooLong() const {
    return " bytes is longer than the limit of " + std::to_string(FLimits.DataLength) + " bytes";
  }

  // A property path spelt out only when a message needs it: frame Frame's path, then Key or [Element].
  struct TLazyPath {
    // Building a path costs several string operations, and most values need none. The struct holds
    // a frame index and a pointer to the key, so it must be called before the stack changes.
    const TReader* Reader;
    size_t Frame;
    const std::string* Key = nullptr;
    int64_t Element = -1;
    std::string operator()() const {
      std::string s = Reader->PathOf(Frame);
      if (Element >= 0) return s + "[" + std::to_string(Element) + "]";
      if (Key == nullptr) return s;
      return s.empty() ? Shown(*Key) : s + "." + Shown(*Key);
    }
  };

  // ---- frames

  TFrame& Top() { return FFrames[FTop - 1]; }
  // Adding a frame can make FFrames grow and move its elements, so references to frames, and
  // pointers to their keys, are invalid after this call. Frames above FTop are kept for reuse.
  TFrame& Push(TFrameKind Kind) {
    if (FTop == FFrames.size()) FFrames.emplace_back();
    TFrame& f = FFrames[FTop++];
    f.Reset(Kind);
    return f;
  }
  void Pop() {
    // Resetting at once, and not at the next Push, releases the frame's state guard and tape now.
    Top().Reset(TFrameKind::Document);
    --FTop;
  }

  // The path of frame Index: from the nearest root frame below it.
  std::string PathOf(size_t Index) const {
    size_t first = Index;
    while (first > 0 && !FFrames[first].Root) --first;
    std::string s;
    for (size_t i = first; i <= Index; ++i) {
      const TFrame& f = FFrames[i];
      if (f.Index >= 0)
        s += "[" + std::to_string(f.Index) + "]";
      else if (!f.Name.empty())
        s += (s.empty() ? "" : ".") + f.Name;
    }
    return s;
  }
  std::string KeyPath(const std::string& Key) {
    std::string s = PathOf(FTop - 1);
    return s.empty() ? Shown(Key) : s + "." + Shown(Key);
  }
  std::string ElementPath(int64_t I) { return PathOf(FTop - 1) + "[" + std::to_string(I) + "]"; }
  std::string DocumentLabel() const { return FSingle != nullptr ? FSingleLabel() : "Form file"; }
  std::string FSingleLabel() const { return LabelOf(*FSingle); }

  // The path of the value the parser is at.
  std::string Here() {
    // No frame is open yet, so the error concerns the first value of the text.
    if (FTop == 0) return DocumentLabel();
    TFrame& f = Top();
    switch (f.Kind) {
      case TFrameKind::Document:
        return "Form file";
      case TFrameKind::Components:
        // Count is raised when an element is taken up, so before that it is the index of the
        // element now arriving.
        return "components[" + std::to_string(f.Count) + "]";
      case TFrameKind::Entry:
        // Also the answer while a tape is recorded, since taped events open no frames; an error
        // then names the entry.
        return PathOf(FTop - 1);
      case TFrameKind::Object:
        // The key is empty until the first one has arrived, and then the path of the object itself
        // is the best there is.
        return f.Key.empty() ? PathOf(FTop - 1) : KeyPath(f.Key);
      case TFrameKind::Items:
      case TFrameKind::Strings:
        return ElementPath(f.Count);
      case TFrameKind::Set:
        return PathOf(FTop - 1);
    }
    return {};
  }

  // ---- taping

  bool Record(TTapeEvent&& Event) {
    // The tape is found by index and not by pointer, which would not survive a move of the frames.
    std::vector<TTapeEvent>& tape = *FFrames[FTape].Tape;
    if (Event.Kind == TTapeEvent::StartObject || Event.Kind == TTapeEvent::StartArray) ++FTapeDepth;
    if (Event.Kind == TTapeEvent::EndObject || Event.Kind == TTapeEvent::EndArray) --FTapeDepth;
    tape.push_back(std::move(Event));
    // A tape holds one value. A scalar ends it at once; {"A":[1]} runs through the depths 1, 1, 2,
    // 2, 1, 0 and ends with the last brace.
    if (FTapeDepth == 0 && tape.back().Kind != TTapeEvent::Key) FTaping = false;
    return true;
  }

  // Sends the taped events through the same handlers as live ones, with FTaping already false.
  // Open and Close are called directly, since Start and End counted the depth when the events
  // first came.
  void Replay(std::vector<TTapeEvent>& Tape) {
    for (TTapeEvent& e : Tape) switch (e.Kind) {
        case TTapeEvent::Scalar:
          if (e.Value.is_number_float()) {
            // Goes through number_float, not Scalar, so that the original text is available again
            // as FNumberText.
            number_float(e.Value.get<double>(), e.Text);
          } else {
            Scalar(e.Value);
          }
          break;
        case TTapeEvent::Key:
          Key(e.Text);
          break;
        case TTapeEvent::StartObject:
          Open(TOpen::Object);
          break;
        case TTapeEvent::StartArray:
          Open(TOpen::Array);
          break;
        case TTapeEvent::EndObject:
        case TTapeEvent::EndArray:
          Close();
          break;
      }
  }

  // ---- events

  bool Scalar(const TJson& V) {
    if (FTaping) {
      // The value is copied, because the callers pass temporaries.
      TTapeEvent e{TTapeEvent::Scalar, V, {}};
      if (FNumberText != nullptr) e.Text = *FNumberText;
      return Record(std::move(e));
    }
    Value(&V, TOpen::None);
    return true;
  }

  bool Start(TOpen Kind) {
    // Counted before the taping test, so the depth of a tape is limited too. With a limit of 3,
    // the fourth nested opening fails.
    if (++FDepth > FLimits.Depth)
      Fail(Here(), "nested more than " + std::to_string(FLimits.Depth) + " levels deep (the limit of a form)");
    if (FTaping) return Record({Kind == TOpen::Object ? TTapeEvent::StartObject : TTapeEvent::StartArray, TJson(), {}});
    Open(Kind);
    return true;
  }

  bool End(TTapeEvent::TKind Kind) {
    --FDepth;
    if (FTaping) return Record({Kind, TJson(), {}});
    Close();
    return true;
  }

  // A null V tells Value that an object or array begins; for a scalar V is set and Kind is None.
  void Open(TOpen Kind) { Value(nullptr, Kind); }

  // Wrong kind of value: "expected X, got Y".
  [[noreturn]] static void WrongKind(const std::string& Path, const char* Expected, const TJson* V, TOpen Kind) {
    const char* got = V != nullptr ? KindOf(*V) : Kind == TOpen::Object ? "an object" : "an array";
    Fail(Path, std::string("expected ") + Expected + ", got " + got);
  }

  void CheckText(const std::string& Where, const std::string& S) const {
    if (S.size() > FLimits.TextLength)
      Fail(Where, "a string of " + std::to_string(S.size()) + " bytes is longer than the limit of " +
                      std::to_string(FLimits.TextLength) + " bytes for a text");
  }

  // Runs F, turning an error from the object model into an EReadError at Path.
  template <class TPathFn, class F>
  static void Guarded(const TPathFn& Path, F&& Fn) {
    try {
      // The object model may throw from any setter.
      Fn();
    } catch (const EReadError&) {
      // Such an error already carries its place and goes on unchanged.
      throw;
    } catch (const std::exception& e) {
      // The path is built here, after the failure, so successful calls don't pay for it.
      Fail(Path(), e);
    }
  }

  // A value: a scalar V, or the start of an object or array.
  void Value(const TJson* V, TOpen Kind) {
    if (FTop == 0) {
      // The first value of the text must be an object, whichever kind of reading this is.
      if (Kind != TOpen::Object)
        WrongKind(DocumentLabel(), FSingle != nullptr ? "an object" : "a JSON object", V, Kind);
      if (FSingle != nullptr) {
        // For a single object the Document and Entry levels are left out, and the top JSON object
        // holds its properties directly.
        TFrame& f = Push(TFrameKind::Object);
        f.Root = true;
        f.Name = FSingleLabel();
        BeginObject(f, *FSingle);
      } else {
        TFrame& f = Push(TFrameKind::Document);
        f.Root = true;
        f.Name = "Form file";
        // One slot for "qvchart" and one for "components", in the order Key numbers them.
        f.Seen.assign(2, false);
      }
      return;
    }
    TFrame& f = Top();
    switch (f.Kind) {
      case TFrameKind::Document:
        return DocumentValue(f, V, Kind);
      case TFrameKind::Components: {
        // The label is made before Push, which may move f.
        std::string label = "components[" + std::to_string(f.Count++) + "]";
        if (Kind != TOpen::Object) WrongKind(label, "an object", V, Kind);
        TFrame& e = Push(TFrameKind::Entry);
        e.Root = true;
        e.Name = std::move(label);
        e.Seen.assign(3, false);
        return;
      }
      case TFrameKind::Entry:
        return EntryValue(V, Kind);
      case TFrameKind::Object:
        return PropertyValue(V, Kind);
      case TFrameKind::Items:
        return ItemValue(V, Kind);
      case TFrameKind::Set: {
        if (V == nullptr) WrongKind(PathOf(FTop - 1), "a member name", V, Kind);
        int64_t n = Member(*f.Prop, *V, TLazyPath{this, FTop - 1});
        // Checked before the shift, as shifting a 64-bit value by 64 or more is undefined.
        if (n >= 64) Fail(PathOf(FTop - 1), "set member " + std::to_string(n) + " is beyond the 64 a set holds");
        // Member 3 sets the bit of value 8. Naming a member twice sets the same bit again and
        // changes nothing.
        f.Bits |= uint64_t{1} << n;
        return;
      }
      case TFrameKind::Strings: {
        int64_t i = f.Count++;
        if (V == nullptr || !V->is_string()) WrongKind(ElementPath(i), "a string", V, Kind);
        CheckText(ElementPath(i), V->get_ref<const std::string&>());
        // Collected here and handed to the string list in Close, so a bad element leaves the
        // existing lines as they were.
        f.Read.push_back(V->get<std::string>());
        return;
      }
    }
  }

  void DocumentValue(TFrame& F, const TJson* V, TOpen Kind) {
    if (F.Key == "qvchart") {
      // The JSON library compares numbers by value, so 1.0 passes as well, while the string "1"
      // and true do not.
      if (V == nullptr || *V != 1)
        Fail("Form file",
             "unsupported version " +
                 (V != nullptr ? Described(*V) : std::string(Kind == TOpen::Object ? "(an object)" : "(an array)")) +
                 " (expected 1)");
      return;
    }
    if (Kind != TOpen::Array)
      Fail("Form file",
           std::string("\"components\" must be an array, got ") + (V != nullptr ? KindOf(*V) : "an object"));
    Push(TFrameKind::Components);
  }

  void EntryValue(const TJson* V, TOpen Kind) {
    TFrame& f = Top();
    const std::string label = PathOf(FTop - 1);
    if (f.Key == "class") {
      if (V == nullptr || !V->is_string())
        Fail(label, std::string("\"class\" must be a class name, got ") + (V                       ? KindOf(*V)
                                                                           : Kind == TOpen::Object ? "an object"
                                                                                                   : "an array"));
      f.ClassName = V->get<std::string>();
      CheckText(label, f.ClassName);
      f.HasClass = true;
    } else if (f.Key == "name") {
      if (V == nullptr || !V->is_string()) WrongKind(label + ".name", "a string", V, Kind);
      f.ComponentName = V->get<std::string>();
      CheckText(label + ".name", f.ComponentName);
      f.HasName = true;
      // From here on paths start with the component's name: "components[0]" becomes "Chart1", for
      // instance. An empty name keeps the index.
      if (!f.ComponentName.empty()) f.Name = Shown(f.ComponentName);
    } else {  // properties
      // JSON members may come in any order, and the component can't be made without its class. If
      // both are known, the properties are set as they arrive, without a tape.
      if (f.Component == nullptr && !(f.HasClass && f.HasName)) {
        // Held until the class and the name are known.
        f.Tape = std::make_unique<std::vector<TTapeEvent>>();
        FTape = FTop - 1;
        FTaping = true;
        FTapeDepth = 0;
        if (V != nullptr)
          Scalar(*V);
        else
          Record({Kind == TOpen::Object ? TTapeEvent::StartObject : TTapeEvent::StartArray, TJson(), {}});
        return;
      }
      if (f.Component == nullptr) CreateComponent(f);
      if (Kind != TOpen::Object) WrongKind(label, "an object", V, Kind);
      TComponent* component = f.Component;
      TFrame& o = Push(TFrameKind::Object);
      o.Root = true;
      // Starts a new root with the entry's label, so property paths read "Chart1.Width" and not
      // "components[0]..." in front.
      o.Name = label;
      // The guard lives in the frame, so the component is in the reading state until this frame is
      // popped, or until the reader's destructor resets it.
      o.Reading = std::make_unique<TStateGuard>(*component, csReading);
      BeginObject(o, *component);
    }
  }

  void BeginObject(TFrame& F, TObject& O) {
    F.Target = &O;
    // Remembers the last class and its list, which saves the lookup for runs of objects of one
    // class.
    if (O.ClassType() != FLastClass) {  // items of a collection share their class
      FLastClass = O.ClassType();
      FLastProps = &PropertiesOf(O);
    }
    F.Props = FLastProps;
    F.Collection = O.InheritsFrom(TCollection::StaticClass());
    // One slot more than there are properties; the last one is for "items".
    F.Seen.assign(F.Props->size() + 1, false);
  }

  // Called when the properties arrive after both class and name, or else when the entry closes. A
  // missing class is an error, a missing name leaves the name empty.
  void CreateComponent(TFrame& F) {
    const std::string label = PathOf(FTop - 1);
    if (!F.HasClass) Fail(label, "missing \"class\"");
    const std::string& className = F.ClassName;
    TClass cls = GetClass(className);
    if (cls == nullptr) Fail(label, "Class " + Shown(className) + " not found" + ComponentClassSuggestion(className));
    if (!cls->InheritsFrom(TComponent::StaticClass())) Fail(label, className + " is not a component class");
    if (cls->Factory == nullptr) Fail(label, "cannot create an instance of the abstract class " + className);
    TComponent* component = nullptr;
    Guarded([&] { return label; },
            [&] {
              TObject* made = cls->Factory(FForm);
              if (made == nullptr || !made->InheritsFrom(TComponent::StaticClass())) {
                // The factory's result belongs to the caller here, so a wrong kind of object is
                // deleted before the error. Deleting null does nothing.
                delete made;
                Fail(label, "the factory of " + className + " did not make a component");
              }
              component = static_cast<TComponent*>(made);
              if (component->GetOwner() != FForm) {
                // Holds the component while the form takes it over, so it is freed if the
                // insertion throws. Once the form owns it, the hold must let go, or it would be
                // deleted twice.
                std::unique_ptr<TComponent> hold(component);
                FForm->InsertComponent(component);
                hold.release();
              }
              // Set before the name and the properties; Read clears it after the component's
              // Loaded has run.
              TFormFiler::SetState(*component, csLoading, true);
              component->SetName(F.ComponentName);
            });
    F.Component = component;
    // The order of this list is the order in which Read calls Loaded.
    FComponents.emplace_back(component, label);
  }

  void PropertyValue(const TJson* V, TOpen Kind) {
    TFrame& f = Top();
    const TLazyPath where{this, FTop - 1, &f.Key};
    // Key leaves Prop null for the collection's "items".
    if (f.Prop == nullptr) {  // items
      const std::string path = where();
      if (Kind != TOpen::Array) WrongKind(path, "an array of items", V, Kind);
      auto* c = static_cast<TCollection*>(f.Target);
      TFrame& items = Push(TFrameKind::Items);
      items.Name = ItemsKey;
      // The bracket is opened before the frame records the collection, so a failing BeginUpdate is
      // not answered by an EndUpdate in the destructor.
      c->BeginUpdate();
      items.Items = c;
      // The items in the file replace those the collection had, and are not added to them.
      Guarded([&] { return path; }, [&] { c->Clear(); });
      return;
    }
    const TPropInfo& p = *f.Prop;
    TObject& o = *f.Target;
    if (p.ReadOnly()) Fail(where(), "read-only property");
    // Scalars are set at once. Sets and objects may open a frame and are handled below.
    if (p.Kind != TPropKind::Set && p.Kind != TPropKind::Object) {
      if (V == nullptr) WrongKind(where(), Expected(p), V, Kind);
      Guarded(where, [&] { SetScalar(o, p, *V, where); });
      return;
    }
    // Spelt out now, because where points at the key inside f and a Push below may move it. The
    // keys are copied before Push for the same reason.
    const std::string path = where();
    switch (p.Kind) {
      case TPropKind::Set: {
        if (Kind != TOpen::Array) WrongKind(path, "an array of set members", V, Kind);
        std::string name = f.Key;
        TFrame& s = Push(TFrameKind::Set);
        s.Name = std::move(name);
        s.Target = &o;
        s.Prop = &p;
        return;
      }
      case TPropKind::Object: {
        TObject* sub = nullptr;
        // The file does not create objects for these properties: it reads into the one the
        // property already holds, so there has to be one.
        Guarded([&] { return path; }, [&] { sub = p.GetObject(o); });
        if (sub == nullptr) Fail(path, "there is no object to read into");
        if (sub->InheritsFrom(TStrings::StaticClass())) {
          if (Kind != TOpen::Array) WrongKind(path, "an array of strings", V, Kind);
          std::string name = f.Key;
          TFrame& s = Push(TFrameKind::Strings);
          s.Name = std::move(name);
          s.Lines = static_cast<TStrings*>(sub);
          return;
        }
        // Some objects are written as one string and not as a JSON object; they parse it
        // themselves.
        if (sub->InheritsFrom(TPersistent::StaticClass()) && static_cast<TPersistent*>(sub)->IsStreamedAsString()) {
          if (V == nullptr || !V->is_string()) WrongKind(path, "a string", V, Kind);
          Guarded([&] { return path; },
                  [&] { static_cast<TPersistent*>(sub)->SetStreamString(V->get_ref<const std::string&>()); });
          return;
        }
        if (Kind != TOpen::Object) WrongKind(path, "an object", V, Kind);
        std::string name = f.Key;
        TFrame& s = Push(TFrameKind::Object);
        s.Name = std::move(name);
        BeginObject(s, *sub);
        return;
      }
      default:
        return;
    }
  }

  void ItemValue(const TJson* V, TOpen Kind) {
    TFrame& f = Top();
    const int64_t i = f.Count++;
    // Tested before Add, so no item beyond the limit is made. A limit of 100 admits the indexes 0
    // to 99.
    if (i >= FLimits.CollectionItems)
      Fail(PathOf(FTop - 1),
           "more than " + std::to_string(FLimits.CollectionItems) + " items (the limit of one collection)");
    TCollection* c = f.Items;
    TCollectionItem* item = nullptr;
    Guarded([&] { return ElementPath(i); }, [&] { item = c->Add(); });
    if (Kind != TOpen::Object) WrongKind(ElementPath(i), "an object", V, Kind);
    // FAnchors grows and shrinks in step with the open item frames; Close removes this entry when
    // the item ends. The ID allows a later check without touching an item that may be gone.
    FAnchors.push_back({c, item->GetID()});
    TFrame& o = Push(TFrameKind::Object);
    o.Index = i;
    o.Anchored = true;
    BeginObject(o, *item);
  }

  // Checks a key and notes it in the frame; the next value is then handled according to it.
  // Repeated keys are refused, whereas the JSON parser would report both.
  bool Key(std::string& K) {
    TFrame& f = Top();
    switch (f.Kind) {
      case TFrameKind::Document: {
        int slot = K == "qvchart" ? 0 : K == "components" ? 1 : -1;
        if (slot < 0) Fail("Form file", "unknown key " + QuotedForMessage(K));
        if (f.Seen[slot]) Fail("Form file", "duplicate key " + QuotedForMessage(K));
        f.Seen[slot] = true;
        break;
      }
      case TFrameKind::Entry: {
        int slot = K == "class" ? 0 : K == "name" ? 1 : K == "properties" ? 2 : -1;
        if (slot < 0) Fail(PathOf(FTop - 1), "unknown key " + QuotedForMessage(K));
        if (f.Seen[slot]) Fail(PathOf(FTop - 1), "duplicate key " + QuotedForMessage(K));
        f.Seen[slot] = true;
        break;
      }
      // Documents, entries and objects are the frames that a JSON object opens, so the rest is
      // Object.
      default: {  // Object
        size_t slot;
        // Tested before the property list, so in a collection "items" means the items even if a
        // property had that name.
        if (f.Collection && K == ItemsKey) {
          slot = f.Props->size();
          f.Prop = nullptr;
        } else {
          const TPropInfo* p = f.Props->Find(K);
          if (p == nullptr)
            Fail(KeyPath(K),
                 "unknown property of " + f.Target->ClassName() + Suggestion(K, NamesOf(*f.Props, f.Collection)));
          // Find returns an element of Items(), so the distance from its start is the property's
          // index and its slot in Seen.
          slot = static_cast<size_t>(p - f.Props->Items().data());
          f.Prop = p;
        }
        if (f.Seen[slot]) Fail(KeyPath(K), "duplicate key " + QuotedForMessage(K));
        f.Seen[slot] = true;
        break;
      }
    }
    f.Key = K;
    return true;
  }

  void Close() {
    TFrame& f = Top();
    switch (f.Kind) {
      case TFrameKind::Document:
        if (!f.Seen[1]) Fail("Form file", "missing \"components\"");
        break;
      case TFrameKind::Components:
        break;
      case TFrameKind::Entry: {
        // Reached without a component if the entry has no properties or if they came too early to
        // be set.
        if (f.Component == nullptr) CreateComponent(f);
        if (f.Tape != nullptr) {
          // Taken out of the frame first: Replay pushes frames, which may move f, and the tape
          // must stay put meanwhile.
          std::unique_ptr<std::vector<TTapeEvent>> tape = std::move(f.Tape);
          // The last key seen was another one, such as "class", but the taped value belongs to
          // "properties", and EntryValue goes by the key.
          f.Key = "properties";
          Replay(*tape);
        }
        break;
      }
      case TFrameKind::Object:
        if (f.Anchored) FAnchors.pop_back();
        break;
      case TFrameKind::Items: {
        TCollection* c = f.Items;
        // Cleared before EndUpdate, so that if it throws, the destructor does not end the same
        // bracket again.
        f.Items = nullptr;
        Guarded([&] { return PathOf(FTop - 1); }, [&] { c->EndUpdate(); });
        break;
      }
      case TFrameKind::Set: {
        TObject* o = f.Target;
        const TPropInfo* p = f.Prop;
        // The bit pattern is carried over unchanged, so a set with member 63 gives a negative
        // number.
        auto bits = static_cast<int64_t>(f.Bits);
        // The set is assigned once as a whole; an error among its members leaves the property's
        // old value.
        Guarded([&] { return PathOf(FTop - 1); }, [&] { p->SetOrdinal(*o, bits); });
        break;
      }
      case TFrameKind::Strings: {
        TStrings& lines = *f.Lines;
        Guarded([&] { return PathOf(FTop - 1); },
                [&] {
                  lines.BeginUpdate();
                  // Ends the update bracket even when Clear or Add throws.
                  struct TEnd {
                    TStrings& L;
                    ~TEnd() { L.EndUpdate(); }
                  } end{lines};
                  lines.Clear();
                  for (const std::string& s : f.Read) lines.Add(s);
                });
        break;
      }
    }
    // Pop finds the frame through FTop, not through f, which may no longer be valid after a
    // replay.
    Pop();
  }

  // ---- scalar properties

  static const char* Expected(const TPropInfo& P) {
    switch (P.Kind) {
      case TPropKind::Integer:
        return "an integer";
      case TPropKind::Float:
        return "a number";
      case TPropKind::Bool:
        return "a boolean";
      case TPropKind::String:
        return "a string";
      case TPropKind::Color:
        return "a colour string";
      case TPropKind::Enum:
        return "a member name";
      case TPropKind::Component:
        return "a component name";
      default:
        return "a value";
    }
  }

  void SetScalar(TObject& O, const TPropInfo& P, const TJson& V, const TLazyPath& Path) {
    switch (P.Kind) {
      case TPropKind::Integer:
        P.SetOrdinal(O, Integer(P, V, Path));
        return;
      case TPropKind::Float:
        P.SetFloat(O, Float(P, V, Path));
        return;
      case TPropKind::Bool:
        if (!V.is_boolean()) WrongKind(Path(), "a boolean", &V, TOpen::None);
        P.SetOrdinal(O, V.get<bool>() ? 1 : 0);
        return;
      case TPropKind::String:
        if (!V.is_string()) WrongKind(Path(), "a string", &V, TOpen::None);
        // The size is tested here first so that the path is built just for a text that is too
        // long.
        if (V.get_ref<const std::string&>().size() > FLimits.TextLength)
          CheckText(Path(), V.get_ref<const std::string&>());
        P.SetString(O, V.get_ref<const std::string&>());
        return;
      case TPropKind::Color: {
        if (!V.is_string()) WrongKind(Path(), "a colour string", &V, TOpen::None);
        uint32_t color = 0;
        const auto& s = V.get_ref<const std::string&>();
        if (!ParseColor(s, color))
          Fail(Path(), "bad colour " + QuotedForMessage(s) + " (expected #AARRGGBB or #RRGGBB)");
        P.SetOrdinal(O, color);
        return;
      }
      case TPropKind::Enum:
        P.SetOrdinal(O, Member(P, V, Path));
        return;
      case TPropKind::Component:
        if (V.is_null()) {
          // Null clears the reference at once, since there is nothing to look up.
          P.SetObject(O, nullptr);
        } else {
          if (!V.is_string()) WrongKind(Path(), "a component name", &V, TOpen::None);
          CheckText(Path(), V.get_ref<const std::string&>());
          // The path is stored as text and the anchors as a copy, because the frames and FAnchors
          // have moved on by the time references are resolved.
          FReferences.push_back({&O, &P, V.get<std::string>(), Path(), FAnchors});
        }
        return;
      default:
        return;
    }
  }

  static int64_t Integer(const TPropInfo& P, const TJson& V, const TLazyPath& Path) {
    int64_t n = 0;
    // Tested before the signed case, since is_number_integer holds for unsigned values too and a
    // large one would turn negative there.
    if (V.is_number_unsigned()) {
      if (V.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) OutOfRange(P, V, Path);
      n = static_cast<int64_t>(V.get<uint64_t>());
    } else if (V.is_number_integer()) {
      n = V.get<int64_t>();
    } else if (V.is_number_float()) {
      // The bound of 9.2e18 lies just below 2 to the 63rd, about 9.223e18, so the conversion below
      // is defined. 2e3 gives 2000, while 1.5 is refused.
      double d = V.get<double>();
      // Integral numbers written with a fraction part (1.0, 2e3) are accepted.
      if (!(std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18))
        WrongKind(Path(), "an integer", &V, TOpen::None);
      n = static_cast<int64_t>(d);
    } else {
      WrongKind(Path(), "an integer", &V, TOpen::None);
    }
    if (n < P.MinOrdinal || n > P.MaxOrdinal) OutOfRange(P, V, Path);
    return n;
  }

  [[noreturn]] static void OutOfRange(const TPropInfo& P, const TJson& V, const TLazyPath& Path) {
    Fail(Path(),
         V.dump() + " is out of range (" + std::to_string(P.MinOrdinal) + " to " + std::to_string(P.MaxOrdinal) + ")");
  }

  double Float(const TPropInfo& P, const TJson& V, const TLazyPath& Path) const {
    double d = 0;
    if (V.is_number()) {
      d = V.get<double>();
    } else if (V.is_string()) {
      const auto& s = V.get_ref<const std::string&>();
      // JSON has no numbers for these values, so they are given as strings. Other strings are
      // tried as a date, which sets the property to the date's number.
      if (s == "NaN")
        d = std::nan("");
      else if (s == "Inf" || s == "+Inf")
        d = HUGE_VAL;
      else if (s == "-Inf")
        d = -HUGE_VAL;
      else if (!TryISO8601ToDateTime(s, d))
        Fail(Path(),
             "expected a number or an ISO 8601 date (\"2003-09-19\", \"2003-09-19T14:30:00\"), got the "
             "string " +
                 QuotedForMessage(s));
    } else {
      WrongKind(Path(), "a number", &V, TOpen::None);
    }
    if (P.PixelSize) {
      // The number as the file gives it.
      const auto given = [&] {
        if (V.is_string()) return QuotedForMessage(V.get_ref<const std::string&>());
        // FNumberText is set for floating-point numbers; integers are printed from the value
        // itself.
        return FNumberText != nullptr ? *FNumberText : V.dump();
      };
      // Comes before the limit, because a comparison with NaN is false and would let it through.
      if (!std::isfinite(d)) Fail(Path(), given() + " is not a size: " + P.Name + " must be a finite number of pixels");
      if (d > FLimits.PixelSize)
        Fail(Path(), "a size of " + given() + " pixels is larger than the limit of " + FormatLimit(FLimits.PixelSize) +
                         " pixels");
    }
    return d;
  }

  // Gives the shortest text that reads back as the same number, such as 2.5, where std::to_string
  // would give 2.500000. The buffer has room for any double in this form.
  static std::string FormatLimit(double V) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, r.ptr);
  }

  // An enumeration member by name, or by an ordinal the enumeration has.
  static int64_t Member(const TPropInfo& P, const TJson& V, const TLazyPath& Path) {
    // Enum and Set properties both come here, so both need an EnumType.
    const TEnumTypeInfo& type = *P.EnumType;
    if (V.is_string()) {
      const auto& s = V.get_ref<const std::string&>();
      int n = type.OrdinalOf(s);
      if (n < 0) Fail(Path(), UnknownMember(s, type));
      return n;
    }
    if (V.is_number_integer()) {
      const auto count = static_cast<int64_t>(type.Members.size());
      // Unsigned values are compared as unsigned, as a huge one would look negative after
      // conversion. With 3 members, 2 is accepted and 3 and -1 are refused.
      bool ok = V.is_number_unsigned() ? V.get<uint64_t>() < static_cast<uint64_t>(count)
                                       : V.get<int64_t>() >= 0 && V.get<int64_t>() < count;
      if (!ok)
        Fail(Path(),
             "ordinal " + V.dump() + " is out of range for " + type.Name + " (0 to " + std::to_string(count - 1) + ")");
      return V.get<int64_t>();
    }
    WrongKind(Path(), "a member name", &V, TOpen::None);
  }

  // Where references are looked up: the form itself, or the root given for a single object, which
  // may be null.
  TComponent* FRoot = nullptr;
  // Set when a form is read; FSingle is set in the other case, and the code tells the two apart by
  // FSingle.
  TForm* FForm = nullptr;
  TObject* FSingle = nullptr;
  // The limits and the source are held by reference and must outlive the reader.
  const TFormLimits& FLimits;
  TSource& FSource;
  // Grows to the deepest nesting met; just the first FTop frames are open.
  std::vector<TFrame> FFrames;
  size_t FTop = 0;
  TClass FLastClass = nullptr;
  const TPropertyList* FLastProps = nullptr;
  // Counts the open JSON objects and arrays, taped ones included, so it can be larger than FTop.
  int32_t FDepth = 0;
  const std::string* FNumberText = nullptr;  // the text of the floating-point number being read
  bool FTaping = false;
  size_t FTape = 0;  // the entry frame holding the tape
  int32_t FTapeDepth = 0;
  std::vector<TReference> FReferences;
  std::vector<TAnchor> FAnchors;
  std::vector<std::pair<TComponent*, std::string>> FComponents;
};

void Parse(TReader& Reader, TSource& Source) {
  // The final true demands that nothing follows the value. The result can be ignored, as the
  // handlers return true or throw and parse_error throws.
  TJson::sax_parse(TSourceIterator(Source), TSourceIterator(), &Reader, nlohmann::json::input_format_t::json, true);
}

bool Owns(const TComponent& Owner, const TComponent* C) {
  // Compares pointers and does not look into C, which may point to a component already deleted.
  for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.GetComponent(i) == C) return true;
  return false;
}

// Folder is the form file's folder (empty for a form read from a string).
std::unique_ptr<TForm> Read(TSource& Source, const TFormReadOptions& Options, const std::string& Folder) {
  // Comes before the form is constructed, so that its constructor already meets the restarted
  // states.
  TFormProcessStateGuard::RestartAll();
  auto form = std::make_unique<TForm>();
  // Set before the parse, so the components made during it find the form already in this mode.
  if (Options.Designing) form->SetDesigning(true);
  form->SetFolder(Folder);
  TFormFiler::SetState(*form, csLoading, true);
  {
    // The reader is declared after the form and dies first, so when an error unwinds, open update
    // brackets are closed while their collections still exist. The form is then destroyed in turn.
    TReader reader(*form, Options.Limits, Source);
    Parse(reader, Source);
    // References come before the Loaded calls, so a component can use the ones it holds in its
    // Loaded.
    reader.ResolveReferences();
    for (const auto& [component, label] : reader.Components()) {
      if (!Owns(*form, component)) continue;  // deleted by another component meanwhile
      try {
        component->Loaded();
      } catch (const std::exception& e) {
        Fail(label, MessageOf(e));
      }
      TFormFiler::SetState(*component, csLoading, false);
    }
  }
  // Runs last, when the remaining components are loaded and the reader is gone.
  form->Loaded();
  return form;
}

// Closes a file descriptor at the end of a scope.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

// ---- forms

std::unique_ptr<TForm> ReadForm(const std::string& Json, const TFormReadOptions& Options) {
  if (Json.size() > Options.Limits.FileSize)
    Fail("Form file", "the text of " + std::to_string(Json.size()) + " bytes is larger than the limit of " +
                          std::to_string(Options.Limits.FileSize) + " bytes for a form");
  // The source borrows the text, which stays valid for the whole call.
  TSource source(Json.data(), Json.size());
  return Read(source, Options, {});
}

std::unique_ptr<TForm> ReadFormFile(const std::string& Path, const TFormReadOptions& Options) {
  const std::string shown = EscapeControlChars(Path);
  // Declared before the source, so the descriptor is closed after the source is gone, on errors
  // too.
  TFd file{::open(Path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.Fd < 0) throw EReadError(shown + ": cannot open the form file (" + std::strerror(errno) + ")");
  struct stat st {};
  // A failing fstat is no error here: the checks just give an early, clear message, and the source
  // enforces the limit while reading.
  if (::fstat(file.Fd, &st) == 0) {
    // Opening a directory for reading succeeds, so it has to be caught separately.
    if (S_ISDIR(st.st_mode)) throw EReadError(shown + ": cannot read the form file (it is a directory)");
    // The size says something about the content for regular files; pipes and the like are left to
    // the limit in the source.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > Options.Limits.FileSize)
      throw EReadError(shown + ": the form file of " + std::to_string(st.st_size) +
                       " bytes is larger than the limit of " + std::to_string(Options.Limits.FileSize) +
                       " bytes for a form");
  }
  TSource source(file.Fd, Options.Limits.FileSize);
  try {
    return Read(source, Options, FormFolderOfFile(Path));
  } catch (const EReadError& e) {
    // Puts the file's path in front, which the reader does not know. Exceptions of other types
    // pass through without it.
    throw EReadError(shown + ": " + e.Message());
  }
}

std::string FormFolderOfFile(const std::string& Path) {
  const std::filesystem::path folder = std::filesystem::path(Path).parent_path();
  // "forms/a.json" gives "forms", and a bare "a.json" has an empty parent and gives ".", so the
  // result can be joined with a relative path.
  return folder.empty() ? std::string(".") : folder.string();
}

// ---- single objects

void ReadProperties(TObject& Object, const std::string& Json, TComponent* Root, const TFormLimits& Limits) {
  if (Json.size() > Limits.FileSize) Fail(LabelOf(Object), "the text is larger than the limit of a form");
  TSource source(Json.data(), Json.size());
  // Values go straight into Object, so if an error comes later, the properties read before it keep
  // their new values. No process state is restarted and no Loaded is called.
  TReader reader(Object, Root, Limits, source);
  Parse(reader, source);
  // Root is needed here just when the text holds a reference; otherwise it may be null.
  reader.ResolveReferences();
}

}  // namespace qv
