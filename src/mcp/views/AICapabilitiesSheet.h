#pragma once

#include "mcp/views/CodeBlock.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace pindra {

// What a connected AI application can do, by example: prompts to copy, the
// eight tools (reads or changes) and what always holds. 600 x 640.
class AICapabilitiesSheet : public QWidget {
    Q_OBJECT
public:
    struct UseCase {
        QString icon;
        QString title;
        QString where;
        QString prompt;
    };
    struct Tool {
        QString name;
        QString detail;
        bool changes = false;
    };
    struct Guarantee {
        QString symbol;
        QString text;
    };

    static const QList<UseCase>& useCases();
    static const QList<Tool>& tools();
    static const QList<Guarantee>& guarantees();

    AICapabilitiesSheet(CodeBlockContext context, std::function<void()> onDone, QWidget* parent = nullptr);

    QList<CodeBlock*> codeBlocks() const { return m_blocks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<CodeBlock*> m_blocks;
};

} // namespace pindra
