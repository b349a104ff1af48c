// The library's services beside the widgets: the memory status tables and pad
// lamps, the SD card file list, restore and alarm requests, plug-in menus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QvifConnection.h"
#include "qvif/fields.h"
#include "qvif_alarm_event.h"
#include "sd_file_record.h"

class QvtkMemory {
public:
    static constexpr size_t kStatusRowSize = 27;
    static constexpr size_t kStatusRows = 100;
    static constexpr size_t kStatusTableSize = kStatusRowSize * kStatusRows;
    static constexpr size_t kTimelineEntrySize = 8;
    static constexpr size_t kTimelineEntries = 64;
    static constexpr size_t kTimelineSize = kTimelineEntrySize * kTimelineEntries;
    static constexpr int kPadKeys = 19;  // keys 0-9 and 11-18

    static QvtkMemory& instance();

    // Copy the table into the caller's buffer (at most size bytes); 0 on
    // success, negative when the buffer cannot hold the table.
    int getShotMemStatus(void* rows, size_t size) const;
    int getEventMemStatus(void* rows, size_t size) const;
    int getEventTimeLine(void* entries, size_t size) const;
    template <class Row, size_t N>
    int getShotMemStatus(Row (&rows)[N]) const { return getShotMemStatus(rows, sizeof rows); }
    template <class Row, size_t N>
    int getEventMemStatus(Row (&rows)[N]) const { return getEventMemStatus(rows, sizeof rows); }
    template <class Entry, size_t N>
    int getEventTimeLine(Entry (&entries)[N]) const { return getEventTimeLine(entries, sizeof entries); }

    // Sets the lamp of pad key 0-9 or 11-18; other keys are ignored.
    void numpadLedCtl(int key, int value);
    int lamp(int key) const;

    // What the engine holds; the stand-in keeps what it is given. An empty
    // timeline is one the service cannot read: getEventTimeLine fails until
    // a timeline arrives again.
    void setShotMemStatus(const void* rows, size_t size);
    void setEventMemStatus(const void* rows, size_t size);
    void setEventTimeLine(const void* entries, size_t size);

private:
    QvtkMemory() = default;
    std::array<uint8_t, kStatusTableSize> shot_{};
    std::array<uint8_t, kStatusTableSize> event_{};
    std::array<uint8_t, kTimelineSize> timeline_{};
    bool timelineReadable_ = true;
    std::array<int, kPadKeys> lamps_{};
};

class QvtkSdFileList {
public:
    static constexpr int kTypeCodes = 9;
    static constexpr int kMaxFiles = 100;
    static constexpr size_t kThumbSize = sizeof(SdThumbnail);
    static constexpr size_t kPathSize = 256;
    // The card folder of each file-type code, inside the card folder
    // (sd_card_folder.h).
    static const char* const PATH_TABLE[kTypeCodes];
    // The stand-in's setting: where the card is; PATH_TABLE follows.
    static void setCardFolder(const std::string& folder);

    static bool isSearchTargetFile(const char* name, int typeCode);

    // 0 on success.
    int generateFileInfoList(int typeCode);
    int sortFileInfoList(int sortKey);
    int getTotal() const { return int(files_.size()); }
    // The file-type code of the last list generated.
    int getType() const { return typeCode_; }
    // Null outside 0..getTotal()-1.
    const SdFileRecord* getFileInfo(int index) const;
    // The ready byte and the 142 x 80 RGB picture; null for an unknown number.
    const uint8_t* getThumbnailInfo(int number) const;
    // A still stored as a 24-bit BMP gets its picture scaled down to 142 x
    // 80; any other file a plain tile. 0 on success.
    int createThumbnailImage(int index, int videoFormat);
    // Undoes the last thumbnail that failed: its bytes go back to zero (not
    // made); the thumbnails already made stay.
    void cleanupThumbnailImage();

private:
    std::vector<SdFileRecord> files_;
    std::vector<std::vector<uint8_t>> thumbnails_;
    int typeCode_ = -1;
    int failed_ = -1;  // the thumbnail of the last failed createThumbnailImage
};

// Requests whose effect lies in the engine: one record, queued like any other.
class QvtkEngineRequest {
public:
    template <class Record>
        requires requires { qvif::RecordTraits<Record>::info; }
    void request(Record& record) { QvifConnection::instance().request(record); }
};

class QvtkRestore : public QvtkEngineRequest {
public:
    static QvtkRestore& instance();

private:
    QvtkRestore() = default;
};

class QvtkAlarm : public QvtkEngineRequest {
public:
    static QvtkAlarm& instance();
    // The alarm service raises the alarm on the panel: the stand-in counts
    // each request and passes it to the engine, which logs it.
    void request(const QvifAlarmEvent& alarm);
    unsigned long requests() const { return requests_; }

private:
    QvtkAlarm() = default;
    unsigned long requests_ = 0;
};

class QvtkPluginApp {
public:
    static QvtkPluginApp& instance();
    // Opens a plug-in's own menu (menu ids 30-39).
    void openMenu(int menuId);
    int lastOpenedMenu() const { return lastMenu_; }

private:
    QvtkPluginApp() = default;
    int lastMenu_ = -1;
};
