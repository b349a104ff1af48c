// A drawing area on a page, drawn by the program through QvtkPaint.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QvtkAsBuilt.h"
#include "QvtkPaint.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"

class QvtkOwnerDraw {
public:
    // Style 1: 400 x 240 (upper left), 2: 800 x 240 (upper half),
    // 3: 800 x 480 (the whole page).
    explicit QvtkOwnerDraw(int style);
    virtual ~QvtkOwnerDraw();
    // Called again and again while the page is shown.
    virtual void paint();

    void getSize(float& width, float& height) const;
    int style() const { return style_; }

    // Runs paint() with the painter recording; the result stays until the
    // next run.
    const QvtkDrawing& render();
    const QvtkDrawing& lastDrawing() const { return drawing_; }

private:
    int style_;
    QvtkDrawing drawing_;
    qvtk::AsBuilt asBuilt_{style_, drawing_};
};

// The status drawing every app forwards its records to. It keeps the last
// record of each kind and draws the switcher's status from them: the video
// format and 3D mode (QvifSystem), the three crosspoint rows A, B and C with
// the signals on their crosspoints (QvifXptAssign), the layer each row shows
// (its shift flag of QvifBus and the crosspoint shift of QvifConfig) and
// the signal each row's bus selects (QvifBus buses 0, 1 and 2).
class QvtkDefaultOwnerDraw : public QvtkOwnerDraw {
public:
    QvtkDefaultOwnerDraw();

    template <class Record>
        requires requires { qvif::RecordTraits<Record>::info; }
    void update(const Record& record) {
        store(qvif::RecordTraits<Record>::info, &record, sizeof record);
    }

    void paint() override;

    struct Entry {
        const qvif::RecordInfo* info = nullptr;
        std::string name;
        unsigned long updates = 0;
        std::vector<uint8_t> bytes;
    };
    // By wire kind.
    const std::map<uint16_t, Entry>& records() const { return records_; }

private:
    void store(const qvif::RecordInfo& info, const void* bytes, size_t size);
    // The bytes of a field of the last record of the kind, when it arrived
    // and its field table has the field of `size` bytes; null otherwise.
    const uint8_t* field(qvif::Kind kind, const char* name, size_t size) const;
    std::map<uint16_t, Entry> records_;
    qvtk::AsBuilt asBuilt_{records_};
};
