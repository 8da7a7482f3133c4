// client/shell/helpers/FileOperate.h
//
// Small helpers the game code calls: text files with path normalising (FileOperate), an awaiter over an engine
// asynchronous operation (AsyncOperationAwaiter), a dictionary keyed by two keys (MultiKeyDictionary), a reference
// swap (ObjectSwapHelper) and the editor-only asset load that answers nothing on devices (AssetDatabaseHelper).
// Threads: main thread (the awaiter's continuation runs where the operation's completion runs: the main thread).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Platform {
class AsyncOperation;
}

namespace Vorex::Shell {

class FileOperate {
public:
    static constexpr const char* ASSET_FOLDER_FILTER = "Assets/";

    // The tail of `path` from its last "Assets/"; std::out_of_range when there is none.
    static std::string AbsolutePath2Opposite(std::string_view path);
    static std::string PathNormalize(std::string_view path);
    // The part before the last "/"; std::out_of_range when there is none.
    static std::string GetDirectoryFromPath(std::string_view path);
    // The whole file as UTF-8 text (a byte-order mark of UTF-8, UTF-16 or UTF-32 is read and dropped); none only
    // when no file exists at `path`; read errors raise.
    static std::optional<std::string> Read(const std::string& path);
    // Writes `data` (UTF-8, no byte-order mark) as the whole content, creating missing folders. The new content is
    // written beside the file and renamed over it, so a failure leaves the old file as it was.
    static void Write(const std::string& path, const std::string& data);
    // Universal time now as whole seconds since 1970, rounded to the nearest (halves to even), decimal.
    static std::string GetTimeStamp();
};

class AsyncOperationAwaiter {
public:
    explicit AsyncOperationAwaiter(std::shared_ptr<Platform::AsyncOperation> asyncOp);
    ~AsyncOperationAwaiter();
    AsyncOperationAwaiter(const AsyncOperationAwaiter&) = delete;
    AsyncOperationAwaiter& operator=(const AsyncOperationAwaiter&) = delete;

    bool IsCompleted() const;
    void GetResult() const {}
    // Keeps `continuation` (a second call replaces the first); it runs when the operation completes.
    void OnCompleted(std::function<void()> continuation);

private:
    void OnRequestCompleted();

    std::shared_ptr<Platform::AsyncOperation> asyncOp;
    std::function<void()> continuation;
    int m_subscription = 0;
};

// A dictionary from K1 to an inner dictionary from K2 to V, with every operation of the outer one; its indexer adds
// an empty inner dictionary for an absent key.
template <class K1, class K2, class V>
class MultiKeyDictionary : public std::unordered_map<K1, std::unordered_map<K2, V>> {
public:
    using Inner = std::unordered_map<K2, V>;
    Inner& operator[](const K1& key) { return std::unordered_map<K1, Inner>::operator[](key); }
    bool ContainsKey(const K1& key1, const K2& key2) const {
        auto it = this->find(key1);
        return it != this->end() && it->second.count(key2) != 0;
    }
};

class ObjectSwapHelper {
public:
    template <class T> static void Swap(T& t1, T& t2) { std::swap(t1, t2); }
};

class AssetDatabaseHelper {
public:
    // Nothing: the editor's asset database is not part of a device build.
    template <class T> static std::shared_ptr<T> Load(const std::string&) { return nullptr; }
};

} // namespace Vorex::Shell
