/*
 * Answers every copy-name prompt with the one file name it was built with, ignoring the argument,
 * so tests need no dialog.
 */
#pragma once

#include "export/widgets/FileExportUi.h"

#include <QString>
#include <utility>

// Names every copy with one file.
class FixedCopyName final : public FileExportUi::CopyNamePrompt
{
public:
    explicit FixedCopyName(QString fileName) : m_fileName(std::move(fileName)) {}
    QString askCopyFileName(const QString&) override { return m_fileName; }

private:
    QString m_fileName;
};
