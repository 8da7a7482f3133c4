// client/serialization/codec/GenericWrapper.h
//
// GenericWrapper<T> — the wrapper of a type with a custom importer (Serializer::AddCustomImporter) and exporter
// (Deserializer::AddCustomExporter). Bytes: presence 0 for a null value; else 1 and what the importer writes. A
// present value without importer raises InvalidOperationException("Importer is null for type: {0}"), presence 1
// without exporter "Exporter is null for type: {0}" ({0} the type's full name).
// Threads: the functions may be replaced while other threads encode; each call uses the one it loaded.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "client/serialization/codec/Reader.h"
#include "client/serialization/codec/WrapperManifest.h"
#include "client/serialization/codec/Writer.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/wrappers/KavoWrapperBase.h"

namespace Kavo::Serialization {

namespace detail {
// `format` with its "{0}" replaced by `value`.
std::string FillFormat(const char* format, const std::string& value);
} // namespace detail

template <class T> class GenericWrapper final : public KavoWrapperBase<T> {
public:
    static constexpr const char* kImporterIsNull = "Importer is null for type: {0}";
    static constexpr const char* kExporterIsNull = "Exporter is null for type: {0}";
    // The wrapper registered for T is not a GenericWrapper<T>; the type's full name follows.
    static constexpr const char* kNotACustomWrapper = "The registered wrapper is not a custom wrapper for type: ";

    using ImporterDelegate = std::function<void(const T&, Writer&)>;
    using ExporterDelegate = std::function<T(Reader&)>;

    // The GenericWrapper<T> registered for T, registered now when T has none; another kind of wrapper raises
    // InvalidCastException(kNotACustomWrapper + name).
    static GenericWrapper& ForType() {
        const Type type = TypeOf<T>();
        IKavoWrapper<>* wrapper =
            WrapperManifest::GetOrAddWrapper(type, [] { return std::make_shared<GenericWrapper<T>>(); });
        auto* generic = dynamic_cast<GenericWrapper<T>*>(wrapper);
        if (generic == nullptr)
            throw Shared::InvalidCastException(kNotACustomWrapper + type->FullName());
        return *generic;
    }

    void SetImporter(ImporterDelegate importer) {
        m_importer.store(std::make_shared<const ImporterDelegate>(std::move(importer)));
    }
    void SetExporter(ExporterDelegate exporter) {
        m_exporter.store(std::make_shared<const ExporterDelegate>(std::move(exporter)));
    }

    void Serialize(const T* val, Writer& writer) override {
        if (val == nullptr) {
            writer.Write(Format::kNull);
            return;
        }
        const std::shared_ptr<const ImporterDelegate> importer = m_importer.load();
        if (!importer || !*importer)
            throw Shared::InvalidOperationException(
                detail::FillFormat(kImporterIsNull, this->WrappedType()->FullName()));
        writer.Write(Format::kPresent);
        (*importer)(*val, writer);
    }

    std::optional<T> Deserialize(Reader& reader) override {
        if (reader.EndOfReader() || reader.ReadByte() != Format::kPresent)
            return std::nullopt;
        const std::shared_ptr<const ExporterDelegate> exporter = m_exporter.load();
        if (!exporter || !*exporter)
            throw Shared::InvalidOperationException(
                detail::FillFormat(kExporterIsNull, this->WrappedType()->FullName()));
        return (*exporter)(reader);
    }

private:
    std::atomic<std::shared_ptr<const ImporterDelegate>> m_importer;
    std::atomic<std::shared_ptr<const ExporterDelegate>> m_exporter;
};

} // namespace Kavo::Serialization
