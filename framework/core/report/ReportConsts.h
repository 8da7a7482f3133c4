// framework/core/report/ReportConsts.h
//
// ReportConsts — the public store and topic names callers pass to ReportManager::Report, and the fixed names
// and texts of the report system (files, limits, log lines), each in one place.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Vorex::Core::ReportSystem {

struct ReportConsts {
    struct Store {
        static constexpr const char* HOTFIX = "hotfix";
    };
    struct Topic {
        static constexpr const char* DEFAULT = "default";
    };

    // Files, all in the report folder under the writable package.
    static constexpr const char* kReportFolder = "vorex_report/";
    // {0} UTC creation time "yyyyMMddHHmmss", {1} file sequence number of the run, {2} kEncryptedMark or "".
    static constexpr const char* kRecordFileFormat = "vorex_report_{0}_{1}{2}.json";
    static constexpr const char* kRecordFilePattern = "vorex_report*";
    static constexpr const char* kEncryptedMark = "_ECTA";
    static constexpr const char* kReportedIdFile = "vorex_rptid_reported.txt";
    static constexpr const char* kGrownIdFile = "vorex_rptid_grow.txt";
    // Files are replaced through "<kTempPrefix><name>" and a rename; the prefix keeps temporaries out of the
    // record-file pattern.
    static constexpr const char* kTempPrefix = "~tmp_";

    static constexpr std::size_t kRecordsPerFile = 5;
    static constexpr std::size_t kMaxQueuedFiles = 30;

    // Upload.
    static constexpr const char* kUrlFormat = "http://{0}.{1}/logstores/{2}/track";
    static constexpr const char* kBodyRawSizeHeader = "x-log-bodyrawsize";
    static constexpr const char* kApiVersionHeader = "x-log-apiversion";
    static constexpr const char* kApiVersion = "0.6.0";

    // Log texts.
    static constexpr const char* kWriteThreadError = "[ReportManager][DoWriteThread] ";
    static constexpr const char* kUploadThreadError = "[ReportManager][DoUploadThread] ";
    static constexpr const char* kSendError = "[ReportManager][Send] ";
    static constexpr const char* kWebError = "[ReportManager][HandleWebException] ";
    // {0} the exception, {1} the path.
    static constexpr const char* kSaveError = "[ReportDataCenter][Save] Exception:{0}\nFile path:{1}";
    static constexpr const char* kReadError = "[ReportDataCenter][GetNextGroup] Exception:{0}\n delete file: {1}";
    // kGrownIdBackwards1 + new id + kGrownIdBackwards2 + stored id + kGrownIdBackwards3.
    static constexpr const char* kGrownIdBackwards1 = "新传输的值:";
    static constexpr const char* kGrownIdBackwards2 = "比磁盘存储的值:";
    static constexpr const char* kGrownIdBackwards3 = "小";
    static constexpr const char* kBadCipherSettings =
        "[ReportManager] encryptData is set but encryptKey must be 32 printable ASCII characters and encryptVector "
        "16 letters or digits; the report system does not start";
    static constexpr const char* kNoKeyForFile =
        "[ReportDataCenter] no valid cipher settings, encrypted report file kept for a later run: ";
};

} // namespace Vorex::Core::ReportSystem
