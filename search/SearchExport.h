#pragma once

#include "protocol/UnitClock.h"

#include <QString>

class ExportWorkflow;

// What the searches' Copy needs of the export workflow: a running export offered for cancelling, the
// file size limit of the copy, and the copy of a range itself.
class SearchExport
{
public:
    virtual ~SearchExport() = default;

    // True when no export runs; otherwise asks whether to cancel it (and does on Yes). Without a caption
    // the question is the File Export window's own.
    virtual bool offerToCancelForCopy(const QString& caption = {}, const QString& text = {}) = 0;
    virtual void setMaxFileSize(quint64 bytes) = 0;
    // The save dialog, the "Archiving between" line and the export of the range.
    virtual void startCopy(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to) = 0;
};

// The export workflow as the searches see it.
class WorkflowSearchExport final : public SearchExport
{
public:
    explicit WorkflowSearchExport(ExportWorkflow& workflow) : m_workflow(workflow) {}

    bool offerToCancelForCopy(const QString& caption = {}, const QString& text = {}) override;
    void setMaxFileSize(quint64 bytes) override;
    void startCopy(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to) override;

private:
    ExportWorkflow& m_workflow;
};
