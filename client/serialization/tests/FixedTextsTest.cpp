// Every fixed text of the serializer's foundation (error messages, log lines, argument names), pinned once against
// its literal. Behaviour tests match these texts through the constants; this table is the one place that says
// what each constant must hold.
#include <gtest/gtest.h>

#include <string>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/GenericWrapper.h"
#include "client/serialization/codec/Reader.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/codec/WrapperManifest.h"
#include "client/serialization/codec/Writer.h"
#include "client/serialization/codegen/CodeGenerator.h"
#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/DeflateStreamNative.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/model/TypeDescriptor.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Logger.h"
#include "client/serialization/shared/PowerOf2.h"
#include "platform/testing/FixedText.h"

namespace {

using Kavo::Shared::PowerOf2;
using Kavo::Shared::IO::DeflateStream;
using Kavo::Shared::IO::DeflateStreamNative;
using Kavo::Shared::IO::FlexibleStream;
using Kavo::Shared::Util::Logger;
namespace Format = Kavo::Serialization::Format;
namespace Ser = Kavo::Serialization;
using Wrapper = Ser::GenericWrapper<std::int32_t>;

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// An entry holds a name, the constant and the text it must equal. The third part has to stay a
// written-out literal: if it referred to the constant, the entry would compare the text with
// itself and could not fail.
const FixedText kFormat[] = {
    {{"Format_kNotSupportLz4"}, Format::kNotSupportLz4, "not support lz4 yet"},
    {{"Format_kInvalidCompressType"}, Format::kInvalidCompressType, "invalid compress type"},
    {{"Format_kNotALegalOleDate"}, Format::kNotALegalOleDate, "Not a legal OleAut date."},
};
// The group name comes first and its table second. Each table stands directly before the line that
// hands it over, so a new table needs such a line of its own; without one its entries are just
// data that nothing compares.
VOREX_PIN_FIXED_TEXTS(Format, kFormat);

// The placeholders {0} and {1} are part of the pinned text. Swapping them would put the other
// argument between the brackets, which a test that uses the constant on both sides would not
// notice.
const FixedText kHelpers[] = {
    {{"Logger_kTaggedFormat"}, Logger::kTaggedFormat, "[{0}] {1}"},
    {{"PowerOf2_kArgumentName"}, PowerOf2::kArgumentName, "n"},
};
// This group mixes constants of two classes, so the entry names carry the class in front. That way
// an entry's name alone tells where its constant is declared.
VOREX_PIN_FIXED_TEXTS(Helpers, kHelpers);

// Several texts are near twins and must not be merged. A closed stream logs kStreamIsClosed when
// it is read or asked, but throws kThisStreamIsClosed when it is written. A null buffer gives
// kBufferIsNull from Read and kNull from Write, and a negative offset gives kOffsetNegative from
// Read and kCannotBeNegative from Write.
const FixedText kFlexibleStream[] = {
    {{"kStreamIsClosed"}, FlexibleStream::kStreamIsClosed, "stream is closed"},
    {{"kNotExpandable"}, FlexibleStream::kNotExpandable, "FlexibleStream is not expandable"},
    {{"kThisStreamIsClosed"}, FlexibleStream::kThisStreamIsClosed, "this stream is closed"},
    {{"kBufferIsNull"}, FlexibleStream::kBufferIsNull, "buffer == null"},
    {{"kNull"}, FlexibleStream::kNull, "null"},
    {{"kOffsetNegative"}, FlexibleStream::kOffsetNegative, "offset < 0"},
    {{"kCountNegative"}, FlexibleStream::kCountNegative, "count < 0"},
    {{"kInvalidBufferLength"}, FlexibleStream::kInvalidBufferLength, "invalid buffer length"},
    {{"kCannotBeNegative"}, FlexibleStream::kCannotBeNegative, "cannot be negative"},
    {{"kInvalidLength"}, FlexibleStream::kInvalidLength, "invalid length"},
    {{"kStreamTooLong"}, FlexibleStream::kStreamTooLong, "Stream Too Long"},
    {{"kCapacityTooLong"}, FlexibleStream::kCapacityTooLong, "Stream too long, value < capacity of stream is invalid"},
    {{"kCapacityBelowLength"}, FlexibleStream::kCapacityBelowLength, "value < capcacity is invalid"},
    {{"kPositionNegative"}, FlexibleStream::kPositionNegative, "value < 0 is invalid"},
    {{"kPositionTooLarge"}, FlexibleStream::kPositionTooLarge, "value > stream length is invalid"},
    {{"kSeekTooLarge"}, FlexibleStream::kSeekTooLarge, "offset > stream length is invalid"},
    {{"kSeekBeforeBegin"}, FlexibleStream::kSeekBeforeBegin, "offset < 0 from the beginning of stream is invalid"},
    {{"kSeekBeforeOrigin"}, FlexibleStream::kSeekBeforeOrigin, "offset is before the stream which is invalid"},
    {{"kInvalidSeekOrigin"}, FlexibleStream::kInvalidSeekOrigin, "invalid seek origin"},
    {{"kLengthTooBig"}, FlexibleStream::kLengthTooBig, "value is too big"},
    {{"kLengthOutOfRange"}, FlexibleStream::kLengthOutOfRange, "value does not fit the length (out of range)"},
    {{"kBufferNotExposable"}, FlexibleStream::kBufferNotExposable, "UnauthorizedAccess to get member buffer"},
    {{"kInternalBufferArg"}, FlexibleStream::kInternalBufferArg, "internalBuffer"},
    {{"kBufferArg"}, FlexibleStream::kBufferArg, "buffer"},
    {{"kOffsetArg"}, FlexibleStream::kOffsetArg, "offset"},
    {{"kCountArg"}, FlexibleStream::kCountArg, "count"},
    {{"kValueArg"}, FlexibleStream::kValueArg, "value"},
    {{"kLocArg"}, FlexibleStream::kLocArg, "loc"},
};
// The entries ending in Arg are argument names, not messages. Callers get them from ParamName, so
// renaming a parameter in the code must not change them. FlexibleStream's own tests compare some
// of them as plain literals, such as "buffer" and "loc", so a change here has to be made there
// too.
VOREX_PIN_FIXED_TEXTS(FlexibleStream, kFlexibleStream);

// Two classes share this table and its names have no class prefix, so a new entry needs a name
// that neither class has used here yet. Punctuation counts as well: kCannotRead ends in a full
// stop and kCannotWrite does not. kNoProgress begins with the whole of kInternalError, so only a
// comparison of the full text tells the two apart.
const FixedText kDeflateStream[] = {
    {{"kInitFailed"},
     DeflateStreamNative::kInitFailed,
     "Failed to initialize zlib. You probably have an old zlib installed. Version 1.2.0.4 or later is required."},
    {{"kCannotRead"}, DeflateStream::kCannotRead, "Stream does not support reading."},
    {{"kDestOrCountNegative"}, DeflateStream::kDestOrCountNegative, "Dest or count is negative."},
    {{"kOffsetBeyondArray"}, DeflateStream::kOffsetBeyondArray, "destination offset is beyond array size"},
    {{"kReadOverrun"}, DeflateStream::kReadOverrun, "Reading would overrun buffer"},
    {{"kCannotWrite"}, DeflateStream::kCannotWrite, "Stream does not support writing"},
    {{"kBufferTooSmall"}, DeflateStream::kBufferTooSmall, "Buffer too small. count/offset wrong."},
    {{"kModeArg"}, DeflateStream::kModeArg, "mode"},
    {{"kCompressedStreamArg"}, DeflateStream::kCompressedStreamArg, "compressedStream"},
    {{"kArrayArg"}, DeflateStream::kArrayArg, "array"},
    {{"kOffsetArg"}, DeflateStream::kOffsetArg, "offset"},
    {{"kCountArg"}, DeflateStream::kCountArg, "count"},
    {{"kReadInternal"}, DeflateStreamNative::kReadInternal, "ReadInternal"},
    {{"kWriteInternal"}, DeflateStreamNative::kWriteInternal, "WriteInternal"},
    {{"kFlush"}, DeflateStreamNative::kFlush, "Flush"},
    {{"kInternalError"}, DeflateStreamNative::kInternalError, "Internal error"},
    {{"kCorruptedData"}, DeflateStreamNative::kCorruptedData, "Corrupted data"},
    {{"kNotEnoughMemory"}, DeflateStreamNative::kNotEnoughMemory, "Not enough memory"},
    {{"kNoProgress"}, DeflateStreamNative::kNoProgress, "Internal error (no progress possible)"},
    {{"kInvalidVersion"}, DeflateStreamNative::kInvalidVersion, "Invalid version"},
    {{"kUnknownError"}, DeflateStreamNative::kUnknownError, "Unknown error"},
    {{"kInvalidArguments"}, DeflateStreamNative::kInvalidArguments, "Invalid argument(s)"},
    {{"kIOError"}, DeflateStreamNative::kIOError, "IO error"},
    {{"kInflatedTooLong"}, DeflateStream::kInflatedTooLong, "Inflated data exceeds the maximum length"},
    {{"kDisposed"}, DeflateStream::kDisposed, "Cannot access a disposed DeflateStream."},
    {{"kNotSupported"}, DeflateStream::kNotSupported, "Not supported by a DeflateStream."},
};
// kOffsetArg and kCountArg hold the same words as their namesakes in FlexibleStream, but they are
// separate constants and are pinned separately. Changing one stream's argument name therefore
// leaves the other's entry as it is.
VOREX_PIN_FIXED_TEXTS(DeflateStream, kDeflateStream);

// Many of these are pieces of a sentence that stand around a name, so the spaces at their ends
// matter. "The type " ends in a space and its tail begins with one; drop either and the name runs
// into the next word. The texts that end in a colon and a space are likewise followed by a value,
// while those with {0} take it by placeholder.
const FixedText kObjectModel[] = {
    {{"TypeModel_HelperName"}, Ser::TypeModel::HelperName, "KavoSerializationHelper"},
    {{"TypeModel_kMissingAttribute"}, Ser::TypeModel::kMissingAttribute, "The type "},
    {{"TypeModel_kMissingAttributeTail"},
     Ser::TypeModel::kMissingAttributeTail,
     " does not have KavoSerialize attribute or custom importer/exporter"},
    {{"TypeModel_kCannotReadOrWrite"}, Ser::TypeModel::kCannotReadOrWrite, "Cannot read or write property "},
    {{"TypeModel_kCannotReadOrWriteIn"}, Ser::TypeModel::kCannotReadOrWriteIn, " in "},
    {{"TypeModel_kCannotReadOrWriteTail"},
     Ser::TypeModel::kCannotReadOrWriteTail,
     ", cannot Serialize or Deserialize this property"},
    {{"TypeRegistry_kDuplicateHashCode"}, Ser::TypeRegistry::kDuplicateHashCode, "duplicate hash code with "},
    {{"TypeRegistry_kDuplicateHashCodeAnd"}, Ser::TypeRegistry::kDuplicateHashCodeAnd, " and "},
    {{"TypeRegistry_kCoreAssembly"}, Ser::TypeRegistry::kCoreAssembly, "Kavo.Core"},
    {{"TypeRegistry_kGameAssembly"}, Ser::TypeRegistry::kGameAssembly, "Game"},
    {{"TypeDescriptor_kNoConstructor"},
     Ser::TypeDescriptor::kNoConstructor,
     "No parameterless constructor defined for type "},
    {{"TypeDescriptor_kDuplicateKey"},
     Ser::TypeDescriptor::kDuplicateKey,
     "An item with the same key has already been added."},
    {{"Serializer_kFailedToRetrieveUnboxType"},
     Ser::Serializer::kFailedToRetrieveUnboxType,
     "Failed to retrieve unbox type"},
    {{"Serializer_kValueNotOfType"},
     Ser::Serializer::kValueNotOfType,
     "The value is not of the type it is written as: "},
    {{"Serializer_kNestingTooDeep"}, Ser::Serializer::kNestingTooDeep, "Kavo values are nested too deep"},
    {{"Writer_kNullElement"}, Ser::Writer::kNullElement, "A null element of a collection has no type to write"},
    {{"Reader_kTagWiderThanTarget"}, Ser::Reader::kTagWiderThanTarget, "compressed integer is wider than its target"},
    {{"Deserializer_kSkippedMemberEntry"},
     Ser::Deserializer::kSkippedMemberEntry,
     "Skipped an include-all entry of a type its member cannot hold: "},
    {{"Deserializer_kUnknownEntryType"},
     Ser::Deserializer::kUnknownEntryType,
     "Stopped at an include-all entry of an unknown type: "},
    {{"GenericWrapper_kImporterIsNull"}, Wrapper::kImporterIsNull, "Importer is null for type: {0}"},
    {{"GenericWrapper_kExporterIsNull"}, Wrapper::kExporterIsNull, "Exporter is null for type: {0}"},
    {{"GenericWrapper_kNotACustomWrapper"},
     Wrapper::kNotACustomWrapper,
     "The registered wrapper is not a custom wrapper for type: "},
    {{"WrapperManifest_kWrongWrappedType"},
     Ser::WrapperManifest::kWrongWrappedType,
     "The wrapper does not encode the type: "},
};
// GenericWrapper is a template, so its constants can be named only through one of its instances.
// The Wrapper alias picks the one for std::int32_t, and the three GenericWrapper entries pin the
// texts as that instance sees them.
VOREX_PIN_FIXED_TEXTS(ObjectModel, kObjectModel);

// The texts for nested and generic classes differ in one word, so a mix-up of the two constants
// shows up only against the literals. kBanner is a complete block comment: without its closing
// mark, the code that follows it in a source file would be commented out. kSaved keeps its
// trailing space for what comes after it.
const FixedText kCodeGenerator[] = {
    {{"CodeGenerator_kDefaultOutputPath"}, Ser::CodeGenerator::kDefaultOutputPath, "Kavo/Generated"},
    {{"CodeGenerator_kLogCategory"}, Ser::CodeGenerator::kLogCategory, "Code Gen"},
    {{"CodeGenerator_kNestedClass"},
     Ser::CodeGenerator::kNestedClass,
     "Can not generate code for type: {0} due to it is a nested class"},
    {{"CodeGenerator_kGenericClass"},
     Ser::CodeGenerator::kGenericClass,
     "Can not generate code for type: {0} due to it is a generic class"},
    {{"CodeGenerator_kInvalidModel"}, Ser::CodeGenerator::kInvalidModel, "invalid model"},
    {{"CodeGenerator_kMultidimensionalArray"},
     Ser::CodeGenerator::kMultidimensionalArray,
     "can not serialize multidimensional array, use jagged array instead"},
    {{"CodeGenerator_kInvalidArrayType"}, Ser::CodeGenerator::kInvalidArrayType, "Invalid array type"},
    {{"CodeGenerator_kSaved"}, Ser::CodeGenerator::kSaved, "saved "},
    {{"CodeGenerator_kFileSuffix"}, Ser::CodeGenerator::kFileSuffix, "_Serialize"},
    {{"CodeGenerator_kBanner"}, Ser::CodeGenerator::kBanner, "/* this is generated by kavo */"},
};
// The tables are filled by hand and nothing collects the constants, so a new text is checked only
// once it has an entry. When a text is changed on purpose, the literal here must change with it.
VOREX_PIN_FIXED_TEXTS(CodeGenerator, kCodeGenerator);

} // namespace
