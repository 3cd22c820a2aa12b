#pragma once
// The fiscal monitor of the eNotas gateway: a store's coupons or NFC-e that
// carry a gateway id. From it the user opens a DANFE by the gateway's own
// link, saves the XML files of the selected documents into a folder, prints
// the listing or the extract, voids a range of NFC-e numbers and copies a
// document's gateway id.
#include "MonitorFiscal.h"
#include "fiscal/enotas/Gateway.h"

#include <functional>
#include <optional>

class QAction;

class TfrmMonitoramentoFiscal_ENotas : public monitor::TfrmMonitorFiscalBase {
    Q_OBJECT
public:
    explicit TfrmMonitoramentoFiscal_ENotas(QWidget* parent = nullptr);

    QToolButton* tbtInutilizar;
    QAction* CopiarIDdaNota1;

    // Where the gateway is; the installation's settings unless a test sets it.
    std::optional<enotas::Configuracao> Config;
    // Opens a DANFE address with the desktop's program.
    std::function<void(const QString&)> AbreNavegador;

    void tbDanfeClick() override;
    void ToolButton2Click() override;
    void tbtInutilizarClick();
    void CopiarIDdaNota1Click();

    // The selected rows' XML files into `pasta`; the number of files saved.
    int BaixarXML(const QString& pasta);

protected:
    void TipoMudou() override;

private:
    QAction* m_acaoInutilizar = nullptr;
    enotas::Configuracao configuracao();
    // The row's gateway id as its table holds it now (empty when cleared).
    QString idNota(const QTreeWidgetItem* item) const;
};
