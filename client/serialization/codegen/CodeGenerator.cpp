/*
 * Produces the C++ source of a type's serialization helper and writes it to a file.
 * GenerateSerializationCodeForAllTypePossible picks types from the registry and hands each to
 * GenerateSerializationCode, which checks the type, gets the text from GenerateSource and stores
 * it. GenerateSource turns each member of the type model into one write and one read statement and
 * puts both lists into a fixed template. The generated bytes carry no member names, so reads match
 * writes by member order alone, and each pair of statements must use the same byte form. Nothing
 * is kept here between calls.
 */
#include "client/serialization/codegen/CodeGenerator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "client/serialization/model/ConstMgr.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Logger.h"

namespace Kavo::Serialization {

using Shared::InvalidOperationException;
using Shared::NotSupportedException;
using Shared::Mgr::ConstMgr;
using Shared::Util::Logger;

namespace {

// These prefixes are pasted into the generated text; the names are resolved when that text is
// compiled, not here.
constexpr const char* kConst = "Kavo::Shared::Mgr::ConstMgr::";
constexpr const char* kSupport = "Kavo::Serialization::CodeGen::";

// The template's lines; "{members}" and "{fields}" stand alone on theirs. Value types take kValueNullTest and
// kValueMissing in place of the reference types' null test and null result.
constexpr const char* kTemplate[] = {
    CodeGenerator::kBanner,
    "{namespace}",
    "{start}",
    "    // public partial struct {type}",
    "    class {type}::SerializationHelper final : public Kavo::Serialization::KavoWrapperBase<{type}>",
    "    {",
    "    public:",
    "        // #region KAVO_CODEGEN",
    "        void Serialize(const {type}* value, Kavo::Serialization::Writer& writer) override",
    "        {",
    "{nulltest}",
    "            writer.Write(true);",
    "{members}",
    "        }",
    "",
    "        std::optional<{type}> Deserialize(Kavo::Serialization::Reader& reader) override",
    "        {",
    "            if(!reader.ReadBool())",
    "{missing}",
    "            {type} value = {type}();",
    "{fields}",
    "        }",
    "        // #endregion",
    "    };",
    "    inline {type}::SerializationHelper {type}::KavoSerializationHelper;",
    "{end}",
};
constexpr const char* kReferenceNullTest = "            if(value == nullptr)\r\n"
                                           "            {\r\n"
                                           "                writer.Write(false);\r\n"
                                           "                return;\r\n"
                                           "            }";
// A null pointer is swapped for a default instance, so a value type's helper writes the presence
// byte as true even for null. The {type} marks in here are filled in later with the template's
// own.
constexpr const char* kValueNullTest = "            const {type} kavoDefault = {type}();\r\n"
                                       "            if(value == nullptr)\r\n"
                                       "                value = &kavoDefault;";
constexpr const char* kReferenceMissing = "                return std::nullopt;";
constexpr const char* kValueMissing = "                return {type}();";

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// expanded again. `from` must not be empty: it would match at every position and the loop would
// not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Formatted(const char* format, Type type) {
    std::string text = format;
    ReplaceAll(text, "{0}", type->FullName());
    return text;
}

// The full name's namespace part and its own part (the namespace of a generic container is that of its
// definition).
std::pair<std::string, std::string> SplitName(Type type) {
    const std::string& full = type->IsGenericType() ? type->GenericTypeDefinition()->FullName() : type->FullName();
    // Only dots before the first bracket count: Game.Bag[Game.Item] splits into Game and
    // Bag[Game.Item]. Without a bracket, find gives npos and rfind searches the whole name.
    const std::size_t dot = full.rfind('.', full.find('['));
    if (dot == std::string::npos)
        return {"", full};
    return {full.substr(0, dot), full.substr(dot + 1)};
}

// Tests the type itself first, then its bases up to the one without a base.
template <class Pred> bool InHierarchy(Type type, Pred pred) {
    for (Type t = type; t != nullptr; t = t->BaseType())
        if (pred(t))
            return true;
    return false;
}

bool IsByteArray(Type mt) {
    return mt->IsArray() && mt->ElementType() == ConstMgr::ByteType();
}

// The open definitions count as lists and dictionaries without element types.
bool IsList(Type mt) {
    return mt->Kind() == TypeKind::List || mt == ConstMgr::ListDefType();
}

bool IsDictionary(Type mt) {
    return mt->Kind() == TypeKind::Dictionary || mt == ConstMgr::DictDefType();
}

// A member of such a type is written and read through that type's own KavoSerializationHelper, so
// a helper must exist for it as well. The check is made without logging, because a member that
// fails it still has the WriteCommonVal and ReadCommonVal route.
bool IsGenerated(Type mt) {
    return (mt->Kind() == TypeKind::Class || mt->Kind() == TypeKind::ValueType) &&
           CodeGenerator::GetValidKavoClass(mt, false);
}

// IsList and IsDictionary accept the open definitions, which have no element type; this turns them
// into an exception before a type name is built from null.
Type ElementOrThrow(Type mt) {
    if (mt->ElementType() == nullptr)
        throw InvalidOperationException(CodeGenerator::kInvalidArrayType);
    return mt->ElementType();
}

// `columns` must not be negative: the cast would make it a huge length.
std::string Indent(int columns) {
    return std::string(static_cast<std::size_t>(columns), ' ');
}

} // namespace

// A count of zero or less gives the empty string.
std::string CodeGenerator::Repeat(std::string_view value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += value;
    return text;
}

// Nested types, known by the plus sign in their full name, and generic types are refused, with an
// error when `log` is set. Otherwise the serialize attribute is needed on the type or one of its
// bases, and a codegen-ignore mark on the type or one of its bases rules it out; these two
// refusals log nothing.
bool CodeGenerator::GetValidKavoClass(Type type, bool log) {
    if (type->FullName().find('+') != std::string::npos) {
        if (log)
            Logger::E(kLogCategory, Formatted(kNestedClass, type));
        return false;
    }
    if (type->IsGenericType()) {
        if (log)
            Logger::E(kLogCategory, Formatted(kGenericClass, type));
        return false;
    }
    return InHierarchy(type, [](Type t) { return t->SerializeAttribute().has_value(); }) &&
           !InHierarchy(type, [](Type t) { return t->CodeGenIgnored(); });
}

// The name without its namespace. A generic type loses the backtick and what follows, and its
// arguments are added with their namespaces: Game.Pair`2 of Game.A and Game.B gives
// Pair<Game.A,Game.B>. Arguments come back here through BeautifulLongTypeName, so nested generics
// are spelled out too.
std::string CodeGenerator::GetFriendlyName(Type type) {
    std::string name = SplitName(type).second;
    if (!type->IsGenericType())
        return name;
    name = name.substr(0, name.find('`'));
    name += "<";
    const auto& arguments = type->GenericArguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0)
            name += ",";
        name += BeautifulLongTypeName(arguments[i]);
    }
    return name + ">";
}

std::string CodeGenerator::BeautifulLongTypeName(Type mt) {
    const std::string space = SplitName(mt).first;
    return space.empty() ? GetFriendlyName(mt) : space + "." + GetFriendlyName(mt);
}

// The type as generated code spells it. Containers recurse into their element types, so a list of
// int arrays becomes std::vector<Kavo::Serialization::Array<std::int32_t>>.
std::string CodeGenerator::CppTypeName(Type mt) {
    switch (mt->Kind()) {
    case TypeKind::Basic:
        switch (mt->GetTypeCode()) {
        case TypeCode::Boolean:
            return "bool";
        case TypeCode::Char:
            return "char16_t";
        case TypeCode::SByte:
            return "std::int8_t";
        case TypeCode::Byte:
            return "std::uint8_t";
        case TypeCode::Int16:
            return "std::int16_t";
        case TypeCode::UInt16:
            return "std::uint16_t";
        case TypeCode::Int32:
            return "std::int32_t";
        case TypeCode::UInt32:
            return "std::uint32_t";
        case TypeCode::Int64:
            return "std::int64_t";
        case TypeCode::UInt64:
            return "std::uint64_t";
        case TypeCode::Single:
            return "float";
        case TypeCode::Double:
            return "double";
        case TypeCode::Decimal:
            return "Kavo::Serialization::Decimal";
        case TypeCode::DateTime:
            return "Kavo::Serialization::DateTime";
        default:
            return "std::string";
        }
    case TypeKind::Object:
        return "Kavo::Serialization::Object";
    case TypeKind::Array:
        return "Kavo::Serialization::Array<" + CppTypeName(ElementOrThrow(mt)) + ">";
    case TypeKind::List:
        return "std::vector<" + CppTypeName(ElementOrThrow(mt)) + ">";
    case TypeKind::HashSet:
        return "std::unordered_set<" + CppTypeName(ElementOrThrow(mt)) + ">";
    case TypeKind::Queue:
        return "std::queue<" + CppTypeName(ElementOrThrow(mt)) + ">";
    case TypeKind::Stack:
        return "std::stack<" + CppTypeName(ElementOrThrow(mt)) + ">";
    case TypeKind::Dictionary:
        // For a dictionary, ElementType is the key's type and ValueType the value's.
        return "std::unordered_map<" + CppTypeName(ElementOrThrow(mt)) + ", " + CppTypeName(mt->ValueType()) + ">";
    default: {
        // The leading colons start the lookup at the global namespace, so a like-named type inside
        // the generated namespace can't be picked instead: Game.Items.Sword becomes
        // ::Game::Items::Sword.
        std::string name = "::" + mt->FullName();
        ReplaceAll(name, ".", "::");
        return name;
    }
    }
}

// Gives an expression to which the caller adds the semicolon and line end, except for containers,
// where the result is a whole line with its own indent, semicolon and newline.
std::string CodeGenerator::GetSerializeBasicTypeStatement(Type mt, const std::string& val, bool /*isProperty*/,
                                                          int indent, const std::string& space) {
    if (mt->Kind() == TypeKind::Basic) {
        switch (mt->GetTypeCode()) {
        case TypeCode::Int32:
        case TypeCode::UInt32:
        case TypeCode::Int64:
        case TypeCode::UInt64:
            // One call for fields and properties: C++ passes both by value (the by-reference form writes the
            // same bytes).
            return "writer.CompressAndWrite(" + val + ")";
        default:
            return "writer.Write(" + val + ")";
        }
    }
    // PtrOf gives null for an empty optional or shared_ptr, so the member's helper decides how
    // null is written.
    if (IsGenerated(mt))
        return CppTypeName(mt) + "::KavoSerializationHelper.Serialize(" + kSupport + "PtrOf(" + val + "), writer)";
    if (mt->IsArray() || IsList(mt) || IsDictionary(mt)) {
        // Called only for its exception on a container without an element type; the result is not
        // used.
        ElementOrThrow(mt);
        return space + Repeat("    ", indent) + "writer.Write(" + val + ");\n";
    }
    return "writer.WriteCommonVal(" + val + ")";
}

// Gives either a finished statement that fills `val` or a bare expression the caller must still
// store. Fields of most basic types are read in place; properties mostly get an expression,
// because their value has to go through a setter. This must read the byte form that
// GetSerializeBasicTypeStatement writes for the same type.
std::string CodeGenerator::GetDeserializeBasicTypeStatement(Type mt, bool isProperty, const std::string& val,
                                                            const std::string& space) {
    // Reads straight into a field: an Int16 field value.Level gives
    // reader.Read<std::int16_t>(value.Level, Kavo::Shared::Mgr::ConstMgr::SizeOfShort);
    auto raw = [&](const char* cppType, const std::string& size) {
        return std::string("reader.Read<") + cppType + ">(" + val + ", " + size + ");";
    };
    if (mt->IsEnum()) {
        const std::string name = CppTypeName(mt);
        return isProperty ? "reader.DecompressAndReadEnum<" + name + ">()"
                          : "reader.DecompressAndReadEnum<" + name + ">(" + val + ");";
    }
    if (mt->Kind() == TypeKind::Basic) {
        switch (mt->GetTypeCode()) {
        case TypeCode::Boolean:
            // A raw copy of an outside byte into a bool is undefined for bytes other than 0 and 1; ReadBool
            // consumes the same byte.
            return isProperty ? "reader.ReadBool()" : val + " = reader.ReadBool();";
        case TypeCode::Char:
            return isProperty ? "reader.ReadChar()" : raw("char16_t", std::string(kConst) + "SizeOfUShort");
        case TypeCode::SByte:
            return isProperty ? "reader.ReadSByte()" : raw("std::int8_t", "1");
        case TypeCode::Byte:
            return isProperty ? "reader.ReadByte()" : raw("std::uint8_t", "1");
        case TypeCode::Int16:
            return isProperty ? "reader.ReadInt16()" : raw("std::int16_t", std::string(kConst) + "SizeOfShort");
        case TypeCode::UInt16:
            return isProperty ? "reader.ReadUInt16()" : raw("std::uint16_t", std::string(kConst) + "SizeOfUShort");
        case TypeCode::Int32:
        case TypeCode::UInt32:
        case TypeCode::Int64:
        case TypeCode::UInt64: {
            const std::string name = CppTypeName(mt);
            // A property is given its value through its setter (`val` names the setter).
            return isProperty ? val + "(reader.DecompressAndReadNumber<" + name + ">());"
                              : "reader.DecompressAndReadNumber<" + name + ">(" + val + ");";
        }
        case TypeCode::Single:
            return isProperty ? "reader.ReadSingle()" : raw("float", std::string(kConst) + "SizeOfUInt");
        case TypeCode::Double:
            return isProperty ? "reader.ReadDouble()" : raw("double", std::string(kConst) + "SizeOfULong");
        case TypeCode::Decimal:
            // The decimal's stored form is not its memory image; ReadDecimal consumes the same 16 bytes.
            return isProperty ? "reader.ReadDecimal()" : val + " = reader.ReadDecimal();";
        case TypeCode::DateTime:
            return "reader.ReadDateTime()";
        default:
            return "reader.ReadString()";
        }
    }
    if (IsGenerated(mt))
        return CppTypeName(mt) + "::KavoSerializationHelper.Deserialize(reader)";
    if (mt->IsArray()) {
        // The raw form the writer gives a byte array.
        if (IsByteArray(mt))
            return std::string(kSupport) + "ReadRawBytes(reader)";
        return "reader.ReadArray<" + CppTypeName(ElementOrThrow(mt)) + ">()";
    }
    if (IsList(mt))
        return "reader.ReadList<" + CppTypeName(ElementOrThrow(mt)) + ">()";
    // Declares a local named `val`, so `val` must be a plain identifier here, not a member path
    // such as value.Items. GenerateSource builds its own dictionary read for that reason.
    if (IsDictionary(mt))
        return space + "auto " + val + " = reader.ReadDictionary<" + CppTypeName(ElementOrThrow(mt)) + ", " +
               CppTypeName(mt->ValueType()) + ">();\n";
    return "reader.ReadCommonVal<" + CppTypeName(mt) + ">()";
}

// Whether the read statement for a field already stores its value. The cases must match the
// finished statements of GetDeserializeBasicTypeStatement: one too many leaves an expression whose
// result is dropped, one too few puts a finished statement inside an Assign call. The 32 and
// 64-bit integers are finished for fields and properties alike, and GenerateSource tests for them
// itself.
bool CodeGenerator::FullDeserializeStatement(Type type, bool isProperty) {
    if (isProperty)
        return false;
    if (IsDictionary(type))
        return true;
    if (type->Kind() != TypeKind::Basic)
        return false;
    switch (type->GetTypeCode()) {
    case TypeCode::Boolean:
    case TypeCode::Char:
    case TypeCode::SByte:
    case TypeCode::Byte:
    case TypeCode::Int16:
    case TypeCode::UInt16:
    case TypeCode::Single:
    case TypeCode::Double:
    case TypeCode::Decimal:
        return true;
    default:
        return false;
    }
}

// Separators become underscores, so Game.Items.Sword starts its file name with Game_Items_Sword.
// Windows does not allow angle brackets in file names.
std::string CodeGenerator::FileName(Type type) {
    std::string name = BeautifulLongTypeName(type);
    for (char& c : name)
        if (c == '.' || c == ',' || c == '<' || c == '>')
            c = '_';
    return name + kFileSuffix + kFileExtension;
}

std::string CodeGenerator::GenerateSource(Type type) {
    const TypeModel* cached = nullptr;
    // A cached model marked invalid stops generation before any text is built.
    if (TypeModel::TryGetModel(type, cached) && !cached->Valid)
        throw InvalidOperationException(kInvalidModel);
    const TypeModel& model = cached != nullptr ? *cached : TypeModel::CreateModel(type);
    const std::string self = CppTypeName(type);
    const std::string indent = Indent(kMemberIndent);

    std::string members;
    std::string fields;
    // One pass fills both texts, so the nth read consumes what the nth write produced. Reordering
    // the model's members therefore changes the byte layout, and data written by an earlier helper
    // no longer fits.
    for (const TypeModel::Member& member : model.Members) {
        const Type mt = member.DeclaredType;
        const MemberDescriptor& d = *member.Descriptor;
        // Serialize gets a pointer and Deserialize fills a local, hence the arrow here and the dot
        // in `place`. For a property, `place` names the setter without calling it.
        const std::string read = d.IsProperty ? "value->" + d.Getter + "()" : "value->" + d.Name;
        const std::string place = d.IsProperty ? "value." + d.Setter : "value." + d.Name;
        // Left open on purpose: the decoded expression and the closing parenthesis are added where
        // it is used.
        const std::string setVia = std::string(kSupport) + "SetVia(value, &" + self + "::" + d.Setter + ", ";
        // Enums and containers are handled before GetSerializeBasicTypeStatement is asked, as its
        // container form already ends in a semicolon and newline and would get a second semicolon.
        if (mt->IsEnum())
            members += indent + "writer.CompressAndWriteEnum<" + CppTypeName(mt) + ">(" + read + ");\n";
        else if (mt->IsArray() || IsList(mt) || IsDictionary(mt))
            members += indent + "writer.Write(" + read + ");\n";
        else
            members += indent + GetSerializeBasicTypeStatement(mt, read, d.IsProperty) + ";\n";

        if (mt->IsEnum()) {
            fields += indent +
                      (d.IsProperty ? place + "(reader.DecompressAndReadEnum<" + CppTypeName(mt) + ">());"
                                    : "reader.DecompressAndReadEnum<" + CppTypeName(mt) + ">(" + place + ");") +
                      "\n";
            continue;
        }
        // Stays empty for members that are no container, which is the test below. Byte arrays need
        // their own read: writer.Write picks its raw overload for them, a length and the bytes
        // with no presence byte, while other arrays get the reflected-collection form.
        std::string decoded;
        if (mt->IsArray())
            decoded = IsByteArray(mt) ? std::string(kSupport) + "ReadRawBytes(reader)"
                                      : "reader.ReadArray<" + CppTypeName(ElementOrThrow(mt)) + ">()";
        else if (IsList(mt))
            decoded = "reader.ReadList<" + CppTypeName(ElementOrThrow(mt)) + ">()";
        else if (IsDictionary(mt))
            decoded = "reader.ReadDictionary<" + CppTypeName(ElementOrThrow(mt)) + ", " + CppTypeName(mt->ValueType()) +
                      ">()";
        if (!decoded.empty()) {
            // SetVia and Assign convert the decoded value to what the setter or field holds, be it
            // plain, optional or shared_ptr.
            fields += indent +
                      (d.IsProperty ? setVia + decoded + ");"
                                    : std::string(kSupport) + "Assign(" + place + ", " + decoded + ");") +
                      "\n";
            continue;
        }
        const std::string s = GetDeserializeBasicTypeStatement(mt, d.IsProperty, place);
        const TypeCode code = mt->GetTypeCode();
        // A range test, so it relies on TypeCode keeping the four tagged integer codes next to
        // each other, with Int32 first and UInt64 last.
        const bool number = mt->Kind() == TypeKind::Basic && code >= TypeCode::Int32 && code <= TypeCode::UInt64;
        // Three outcomes. An Int32 property with setter SetLevel is already finished as
        // value.SetLevel(reader.DecompressAndReadNumber<std::int32_t>()); a string property's
        // reader.ReadString() is wrapped in SetVia; a string field's is wrapped in Assign.
        if (number || FullDeserializeStatement(mt, d.IsProperty))
            fields += indent + s + "\n";
        else if (d.IsProperty)
            fields += indent + setVia + s + ");\n";
        else
            fields += indent + std::string(kSupport) + "Assign(" + place + ", " + s + ");\n";
    }
    // The template line brings its own line break, so the last one here goes. Without members the
    // text is empty, and pop_back on an empty string is undefined.
    if (!model.Members.empty())
        members.pop_back();
    fields += indent + "return value;\n";
    fields.pop_back();

    const bool valueType = type->Kind() == TypeKind::ValueType;
    std::string text;
    for (std::size_t i = 0; i < std::size(kTemplate); ++i) {
        if (i != 0)
            text += "\r\n";
        text += kTemplate[i];
    }
    // These texts contain {type} themselves, so they must go in before {type} is replaced.
    ReplaceAll(text, "{nulltest}", valueType ? kValueNullTest : kReferenceNullTest);
    ReplaceAll(text, "{missing}", valueType ? kValueMissing : kReferenceMissing);
    // Replaces the word wherever it stands, so it has to run before names and member statements
    // are in the text; a type called Construct would otherwise be renamed.
    if (!valueType)
        ReplaceAll(text, "struct", "class");
    const auto [space, name] = SplitName(type);
    // A type without a namespace leaves these three lines blank, and its helper stands in the
    // global namespace.
    if (space.empty()) {
        ReplaceAll(text, "{namespace}", "");
        ReplaceAll(text, "{start}", "");
        ReplaceAll(text, "{end}", "");
    } else {
        std::string cppSpace = space;
        ReplaceAll(cppSpace, ".", "::");
        ReplaceAll(text, "{namespace}", "namespace " + cppSpace);
        ReplaceAll(text, "{start}", "{");
        ReplaceAll(text, "{end}", "}");
    }
    // The short name is enough, since the text sits inside the type's namespace. Member statements
    // follow last, so text in them is not searched for {type}.
    ReplaceAll(text, "{type}", GetFriendlyName(type));
    ReplaceAll(text, "{members}", members);
    ReplaceAll(text, "{fields}", fields);
    return text;
}

void CodeGenerator::GenerateSerializationCode(Type type, std::string outputPath) {
    if (!GetValidKavoClass(type, true))
        return;
    // Built before the disk is touched, so an exception from GenerateSource leaves an earlier file
    // in place.
    const std::string text = GenerateSource(type);
    // An absolute `outputPath` replaces the asset path instead of being appended to it.
    const std::filesystem::path folder = std::filesystem::path(ConstMgr::AssetPath()) / outputPath;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / FileName(type);
    std::filesystem::remove(file);
    // Binary mode keeps the line ends as built; text mode on Windows would turn each CRLF into CR
    // CR LF.
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Closing flushes the buffered text, so a write that fails only then still shows in the test
    // below. A file that could not be opened is caught there too.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    Logger::D(kLogCategory, kSaved + file.string());
}

void CodeGenerator::GenerateSerializationCodeForAllTypePossible(std::string outputPath,
                                                                std::optional<std::vector<std::string>> assemblies) {
    for (Type type : TypeRegistry::All()) {
        if (type->Kind() != TypeKind::Class && type->Kind() != TypeKind::ValueType)
            continue;
        // GetValidKavoClass logs nested and generic types before it looks at the attribute, so
        // this test keeps the log free of errors about types nobody marked.
        if (!InHierarchy(type, [](Type t) { return t->SerializeAttribute().has_value(); }))
            continue;
        // No list means every assembly; an empty list matches none.
        if (assemblies) {
            const std::string& qualified = type->AssemblyQualifiedName();
            // Skips the full name and the comma and space behind it: for "Game.Hero, GameCore"
            // that is 9 + 2 = 11 characters, leaving GameCore. All of the rest must equal a list
            // entry.
            const std::string assembly = qualified.substr(type->FullName().size() + 2);
            if (std::find(assemblies->begin(), assemblies->end(), assembly) == assemblies->end())
                continue;
        }
        // An exception here ends the whole run: files written so far stay and the remaining types
        // get none.
        GenerateSerializationCode(type, outputPath);
    }
}

} // namespace Kavo::Serialization
