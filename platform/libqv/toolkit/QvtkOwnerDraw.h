// A drawing area on a page, drawn by the program through QvtkPaint.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QvtkAsBuilt.h"
#include "QvtkPaint.h"
#include "qvif/fields.h"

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
// record of each kind and draws a plain list of what arrived.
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
        std::string name;
        unsigned long updates = 0;
        std::vector<uint8_t> bytes;
    };
    // By wire kind.
    const std::map<uint16_t, Entry>& records() const { return records_; }

private:
    void store(const qvif::RecordInfo& info, const void* bytes, size_t size);
    std::map<uint16_t, Entry> records_;
    qvtk::AsBuilt asBuilt_{records_};
};
