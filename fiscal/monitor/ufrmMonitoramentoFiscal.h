#pragma once
// The fiscal monitor of the fiscal-manager route: a store's coupons, NFC-e,
// issued NF-e and received supplier notes that went through the manager
// (documents with a gateway id have the eNotas monitor). From it the user
// reprints a DANFE, saves the XML files of a period as one ZIP file, prints
// the listing or the extract, and removes a coupon whose emission failed.
#include "MonitorFiscal.h"
#include "fiscal/manager/ServicosManager.h"

#include <functional>

struct NFeXml;

class TfrmMonitoramentoFiscal : public monitor::TfrmMonitorFiscalBase {
    Q_OBJECT
public:
    explicit TfrmMonitoramentoFiscal(QWidget* parent = nullptr);

    // The manager's services (the installation's by default; tests hand
    // their fake cloud's).
    std::function<manager::Servicos()> CriaServicos;
    // Opens a DANFE address with the desktop's program.
    std::function<void(const QString&)> AbreNavegador;
    // Shows the DANFE of a received note read from its XML.
    std::function<void(const NFeXml&)> MostraDanfe;
    // How long the archive export is waited for while the cloud still
    // reports it in process: this many state calls, this far apart.
    int TentativasExportacao = 30;
    int IntervaloExportacaoMs = 2000;

    // The XML files of the period as one ZIP file (dates as the kind's
    // export takes them: "yyyy-MM-dd" for coupons and NFC-e, "dd/MM/yyyy"
    // for issued NF-e, "dd.MM.yyyy" for received notes).
    void BaixarXMLCFe(const QString& dtIni, const QString& dtFim);
    void BaixarXMLNFCe(const QString& dtIni, const QString& dtFim);
    void BaixarXMLNFe_Saida(const QString& dtIni, const QString& dtFim);
    void BaixarXMLNFe_Entrada(const QString& dtIni, const QString& dtFim);

    void tbDanfeClick() override;
    void ToolButton2Click() override;

private:
    void baixaExportacao(monitor::Tipo tipo, const QString& dtIni, const QString& dtFim);
    void danfeNotaRecebida(QTreeWidgetItem* item);
    // The address of a received note's XML in the public attachments folder.
    QString enderecoXmlRecebida(const QString& chave, bool manual) const;
    void espera(int ms);
};
