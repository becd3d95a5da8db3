// The IPTC records of one image (record number, dataset, bytes) and the APP13 block that carries
// them in JPEG files: a "Photoshop 3.0" image-resource block whose "8BIM" resource 0x0404 holds the
// IPTC-IIM records. The image parameters own one list; the JPEG codec reads and writes the block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

class TStream;

struct TIPTCInfo {
    int32_t RecordNumber = 0;
    int32_t DataSet = 0;
    int32_t Length = 0;
};

class TIEIPTCInfoList : public TObject {
public:
    int32_t GetCount() const { return int32_t(Items.size()); }

    int32_t AddStringItem(int32_t RecordNumber, int32_t DataSet, const std::string& s);
    int32_t AddBufferItem(int32_t RecordNumber, int32_t DataSet, const void* Buffer, int32_t BufferLength);
    void InsertStringItem(int32_t index, int32_t RecordNumber, int32_t DataSet, const std::string& s);

    // Out-of-range indices give the empty string.
    std::string GetStrings(int32_t index) const;
    void SetStrings(int32_t index, const std::string& s);
    int32_t GetRecordNumber(int32_t index) const;
    int32_t GetDataSet(int32_t index) const;
    void SetRecordNumber(int32_t index, int32_t value);
    void SetDataSet(int32_t index, int32_t value);
    const uint8_t* GetItemData(int32_t index) const;
    int32_t GetItemLength(int32_t index) const;

    int32_t IndexOf(int32_t RecordNumber, int32_t DataSet) const;
    void DeleteItem(int32_t index);
    void Clear();
    void Assign(const TIEIPTCInfoList* Source);

    bool GetEdited() const { return Edited; }
    void SetEdited(bool v) { Edited = v; }

    void SaveToStream(TStream* Stream) const;
    // Reads what the stream holds; a stream that ends early or claims more bytes than it has keeps the
    // items read before the fault.
    void LoadFromStream(TStream* Stream);

    // The APP13 block: "Photoshop 3.0", one "8BIM" resource 0x0404 with the records, padded to even.
    std::vector<uint8_t> SaveToStandardBuffer() const;
    // Reads the IPTC records of every resource 0x0404 of an APP13 block (with or without its
    // "Photoshop 3.0" signature); other resources are skipped. Clears Edited.
    void LoadFromStandardBuffer(const void* Buffer, int32_t BufferLength);

private:
    struct Item {
        TIPTCInfo Info;
        std::vector<uint8_t> Data;
    };
    Item& At(int32_t index);
    const Item& At(int32_t index) const;
    void ReadRecords(const uint8_t* p, int32_t len);

    std::vector<Item> Items;
    bool Edited = false;
};

// Record 1, dataset 90 (the coded character set) holding ESC % G: the texts of the list are UTF-8.
// Without it readers take them as Latin-1.
bool IPTCDeclaresUTF8(const TIEIPTCInfoList& List);
// Makes the list declare UTF-8: 1:90 is set to ESC % G, or added after the other items of record 1.
// The texts of record 2 that were Windows-1252 until then are turned into UTF-8 so that they keep
// their characters; every other item stays as it is.
void IPTCDeclareUTF8(TIEIPTCInfoList& List);
