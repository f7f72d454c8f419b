/*
 * Hands each of the searches' Copy calls straight to the export workflow it was built with and
 * holds by reference.
 */
#include "search/SearchExport.h"

#include "export/ExportWorkflow.h"

bool WorkflowSearchExport::offerToCancelForCopy(const QString& caption, const QString& text)
{
    // An empty caption asks the workflow's own question and drops the text.
    return caption.isEmpty() ? m_workflow.offerToCancelForCopy() : m_workflow.offerToCancelForCopy(caption, text);
}

void WorkflowSearchExport::setMaxFileSize(quint64 bytes)
{
    m_workflow.MaxFileSize = bytes;
}

void WorkflowSearchExport::startCopy(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to)
{
    m_workflow.startCopy(cameraMask, from, to);
}
