#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct px_doc;

// A Paradox file read through pxlib, the independent C library, for cross-checking what our
// writer produces. Values come back as pxlib reports them: Alpha as raw bytes, numbers as
// qint64 or double, Date as QDate, Time as QTime, Timestamp as QDateTime, Logical as bool,
// BCD as pxlib's digit text, Bytes and leader-held memos as QByteArray; NULL as a null
// QVariant. pxlib 0.6.8 on 64-bit reports a NULL 4-byte number as -2147483648; that value is
// read as NULL here, which is safe because Paradox cannot store it.
class PxlibTable
{
public:
    struct Field
    {
        QByteArray name;
        int type;
        int length;
        int decimals;
    };

    explicit PxlibTable(const QString& path);
    ~PxlibTable();
    PxlibTable(const PxlibTable&) = delete;
    PxlibTable& operator=(const PxlibTable&) = delete;

    bool isOpen() const { return m_doc != nullptr; }
    QStringList errors() const { return m_errors; }
    px_doc* doc() const { return m_doc; }

    QList<Field> fields() const { return m_fields; }
    int recordCount() const;
    quint32 encryptionKey() const;
    int recordSize() const;
    // Every record: the decoded fields and the raw bytes, with the block that holds it.
    QList<QVariantList> rows();
    QList<QByteArray> rawRecords();
    QList<int> recordBlocks();
    // Loads `indexPath` as the primary index of this table (pxlib checks that its level-1
    // counts add up to the table's records). Returns false with errors() set otherwise.
    bool attachPrimaryIndex(const QString& indexPath);

    static QVariant decodeShort(px_doc* doc, const QByteArray& bytes, int offset);

private:
    QVariant decode(const Field& f, char* data);

    px_doc* m_doc = nullptr;
    px_doc* m_index = nullptr;
    QList<Field> m_fields;
    QStringList m_errors;
};
