#pragma once

#include <QLayout>
#include <QList>

namespace pindra {

// A layout that sets small widgets such as tag chips left to right at their
// ideal sizes, never stretched or shrunk, and wraps them into further rows
// like words in a paragraph; `spacing` between neighbours and rows.
class TagFlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit TagFlowLayout(qreal spacing, QWidget* parent = nullptr);
    ~TagFlowLayout() override;

    qreal flowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // 300 wide (the width an open proposal gets) and as high as that needs.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> idealSizes() const;

    qreal m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace pindra
