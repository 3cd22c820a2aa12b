/*
 * Lists the eNotas documents of a store and acts on them through the gateway. A row carries only
 * its record id and a listed copy of the gateway id, so the DANFE and XML actions first read the
 * current gateway id from the table and then ask the gateway with it. The flag flCupomFiscal picks
 * both the table and the gateway class, so it must describe the kind of rows on screen. These
 * actions and the voiding of numbers need a chosen Loja, because its dsIdEmpresaENotas goes with
 * the requests, and they share one cached gateway configuration.
 */
#include "ufrmMonitoramentoFiscal_ENotas.h"
#include "ufrmInutilizaNumeracaoNFCe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "fiscal/enotas/CFe_eNotas.h"
#include "fiscal/enotas/NFCe_eNotas.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NumericEdits.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace monitor;

namespace {

// Stops a download with the message the user sees.
struct Interrompe {
    QString mensagem;
};

// QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed open, a
// short write or a failed commit throws and leaves an earlier file of that name as it was. The
// three tests run in order and stop at the first that fails.
void grava(const QString& arquivo, const QByteArray& conteudo) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw ivelo::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                       .arg(arquivo, f.errorString()));
}

} // namespace

TfrmMonitoramentoFiscal_ENotas::TfrmMonitoramentoFiscal_ENotas(QWidget* parent)
    : TfrmMonitorFiscalBase(Rota::ENotas, {QStringLiteral("CFe"), QStringLiteral("NFCe")}, parent),
      AbreNavegador([](const QString& endereco) { QDesktopServices::openUrl(QUrl(endereco)); }) {
    setObjectName(QStringLiteral("frmMonitoramentoFiscal_ENotas"));
    setWindowTitle(QStringLiteral("Monitor de emissões fiscais (ENotas)"));
    tbtInutilizar = new QToolButton(ToolBar1);
    tbtInutilizar->setObjectName(QStringLiteral("tbtInutilizar"));
    tbtInutilizar->setText(QStringLiteral("Inutilizar"));
    tbtInutilizar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbtInutilizar->setIcon(IconeStatus(Icone::Inutilizado));
    // A tool bar shows or hides its widgets through their actions.
    m_acaoInutilizar = ToolBar1->addWidget(tbtInutilizar);
    // Coupons of this route are recorded only once the gateway authorised
    // them: there is never a failed emission to remove here.
    ToolButton5->setEnabled(false);
    ToolButton5->setToolTip(QStringLiteral("Na rota eNotas o cupom só é gravado depois de "
                                           "autorizado: não há emissão com erro a remover."));

    CopiarIDdaNota1 = new QAction(QStringLiteral("Copiar ID da Nota"), lsvRegistros);
    CopiarIDdaNota1->setObjectName(QStringLiteral("CopiarIDdaNota1"));
    // With this policy Qt builds the context menu from the list's own actions, so addAction()
    // below is what makes the entry appear.
    lsvRegistros->setContextMenuPolicy(Qt::ActionsContextMenu);
    lsvRegistros->addAction(CopiarIDdaNota1);

    Liga(tbtInutilizar, &QToolButton::clicked, [this] { tbtInutilizarClick(); });
    Liga(CopiarIDdaNota1, &QAction::triggered, [this] { CopiarIDdaNota1Click(); });
}

// Voiding applies to NFC-e numbers only, so its button is hidden while coupons are listed.
// ToolButton5 is switched off again for either kind, as the constructor left it.
void TfrmMonitoramentoFiscal_ENotas::TipoMudou() {
    m_acaoInutilizar->setVisible(flNotaFiscalConsumidor);
    ToolButton5->setEnabled(false);
}

// Loads the installation's settings at first use and keeps them for the life of the form; a Config
// set beforehand is used as it is. Callers get a copy.
enotas::Configuracao TfrmMonitoramentoFiscal_ENotas::configuracao() {
    if (!Config) Config = enotas::Configuracao::Instalacao();
    return *Config;
}

// Finds the record through the id kept in the status column. Trimming makes a blank id count as
// empty, which tbDanfeClick and BaixarXML both take as "nothing to ask the gateway".
QString TfrmMonitoramentoFiscal_ENotas::idNota(const QTreeWidgetItem* item) const {
    const QString sql =
            flCupomFiscal
                    ? QStringLiteral(
                              "SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :id")
                    : QStringLiteral(
                              "SELECT dsIDNota FROM fisNotaFiscalConsumidor WHERE idNFC = :id");
    return Local
            ->Volte(sql, QStringLiteral("dsIDNota"),
                    {{QStringLiteral("id"), item->data(cStatus, Papel::Id).toInt()}}, QString())
            .toString()
            .trimmed();
}

// The DANFE is the gateway's own document: its link comes with the
// document's consultation.
void TfrmMonitoramentoFiscal_ENotas::tbDanfeClick() {
    QTreeWidgetItem* item = lsvRegistros->currentItem();
    // A row can stay current after it was deselected, so both are tested.
    if (!item || !item->isSelected() || !Loja) {
        Local->MSG_OK(QStringLiteral("Selecione um ou mais itens na lista."));
        return;
    }
    const QString id = idNota(item);
    QString danfe;
    // An empty id skips the gateway and leaves danfe empty, which ends in the failure message
    // below.
    if (!id.isEmpty()) {
        if (flCupomFiscal) {
            enotas::TCFe cfe(DM->ADOConnection1, configuracao());
            QString xml;
            // The call fills both danfe and xml; only the link to the DANFE is used here, while
            // BaixarXML uses the other one.
            cfe.ConsultarNota(id, false, Loja->dsIdEmpresaENotas, danfe, xml);
        } else {
            enotas::TNFCe nfce(DM->ADOConnection1, configuracao());
            nfce.ConsultarNota(id, item->data(cStatus, Papel::Id).toInt(), false,
                               Loja->dsIdEmpresaENotas, danfe);
        }
    }
    if (danfe.contains(QLatin1String("http")))
        AbreNavegador(danfe.trimmed());
    else
        Local->MSG_OK(QStringLiteral("Não foi possível gerar o danfe, tente novamente"));
}

void TfrmMonitoramentoFiscal_ENotas::ToolButton2Click() {
    if (Selecionados().isEmpty() || !Loja) {
        Local->MSG_OK(QStringLiteral("Selecione um ou mais itens na lista."));
        return;
    }
    QString pasta;
    // A cancelled dialog and a blank folder are treated alike: nothing is downloaded.
    if (!Local->SelectDirectory(QStringLiteral("Selecione a pasta para salvar os arquivos"),
                                QString(), pasta) ||
        pasta.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("É necessário definir uma pasta."));
        return;
    }
    BaixarXML(pasta);
}

// Each file is written where the user chose, under the document's number
// (its gateway id when the number is not plain digits), as the gateway sent
// it: UTF-8, byte for byte.
int TfrmMonitoramentoFiscal_ENotas::BaixarXML(const QString& pasta) {
    // Precondition: Loja is set, since it is dereferenced below without a test; ToolButton2Click
    // checks it first.
    static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
    // Declared outside the try so that files saved before a failure are still counted. With three
    // rows and a failure on the second, the user sees the error, then the success message for the
    // first file, and the result is 1.
    QStringList salvos;
    try {
        for (const QTreeWidgetItem* item : Selecionados()) {
            const QString codigo = item->text(cCodigo);
            const QString id = idNota(item);
            // A row without a gateway id is reported and skipped; the remaining rows go on, unlike
            // the failures below, which end the loop.
            if (id.isEmpty()) {
                Local->MSG_OK(QStringLiteral("O cupom fiscal de nº ") + codigo +
                              QStringLiteral(" não foi emitido pelo eNotas."));
                continue;
            }
            // Number "1052" gives 1052.xml; an empty number or one such as "1052-A" gives the
            // gateway id plus .xml.
            const QString nome =
                    (numero.match(codigo).hasMatch() ? codigo : id) + QStringLiteral(".xml");
            const QString arquivo = TGeral::CaminhoSeguro(pasta, nome);
            // The two kinds differ: for a coupon the gateway returns the address of the XML, which
            // takes a second request, while for an NFC-e it returns the XML text itself.
            if (flCupomFiscal) {
                enotas::TCFe cfe(DM->ADOConnection1, configuracao());
                QString danfe, xml;
                cfe.ConsultarNota(id, false, Loja->dsIdEmpresaENotas, danfe, xml);
                if (xml.trimmed().isEmpty())
                    throw Interrompe{
                            QStringLiteral("ERRO: Não foi retornada a url do arquivo XML.")};
                net::HttpResponse r;
                // A network error is turned into the same message as a refused request, instead of
                // reaching the general handler below with its technical text.
                try {
                    net::HttpClient http(TGeral::OpcoesRede());
                    r = http.get(xml.trimmed());
                } catch (const std::exception&) {
                    throw Interrompe{QStringLiteral("ERRO: não foi possível baixar o XML.")};
                }
                // Without this test the body of an error answer would be saved as if it were the
                // XML.
                if (!r.ok())
                    throw Interrompe{QStringLiteral("ERRO: não foi possível baixar o XML.")};
                grava(arquivo, r.body);
            } else {
                enotas::TNFCe nfce(DM->ADOConnection1, configuracao());
                const QString xml = nfce.ConsultaXML(id, false, Loja->dsIdEmpresaENotas);
                if (xml.isEmpty())
                    throw Interrompe{QStringLiteral("ERRO: Não foi retornado o XML.")};
                grava(arquivo, xml.toUtf8());
            }
            salvos << nome;
        }
    } catch (const Interrompe& i) {
        Local->MSG_OK(i.mensagem, true);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    if (salvos.size() == 1)
        Local->MSG_OK(QStringLiteral("O arquivo \"") + salvos.first() +
                      QStringLiteral("\" foi baixado com sucesso!"));
    else if (salvos.size() > 1)
        Local->MSG_OK(QString::number(salvos.size()) +
                      QStringLiteral(" arquivos foram baixados com sucesso!"));
    return static_cast<int>(salvos.size());
}

void TfrmMonitoramentoFiscal_ENotas::tbtInutilizarClick() {
    if (!Loja) {
        Local->MSG_OK(QStringLiteral("Informe uma loja para realizar a inutilização!"));
        iedtCdLoja->setFocus();
        return;
    }
    TfrmInutilizaNumeracaoNFCe dialogo(this);
    // Any result other than mrOk leaves before an id is taken or the gateway is called.
    if (Local->ShowModal(dialogo) != mrOk) return;
    const QString legenda = tbtInutilizar->text();
    tbtInutilizar->setText(QStringLiteral("Aguarde..."));
    // Gives the button its caption back on every way out, including an exception thrown by the
    // gateway call.
    const auto restaura = qScopeGuard([this, legenda] { tbtInutilizar->setText(legenda); });
    const QString id = enotas::NovoIdInutilizacaoNFCe(*DM->ADOConnection1);
    enotas::TNFCe nfce(DM->ADOConnection1, configuracao());
    if (nfce.InutilizarNumeracaoNFCe(
                id, QStringLiteral("1"), QString::number(dialogo.edtNumeroInicial->Valor()),
                QString::number(dialogo.edtNumeroFinal->Valor()), dialogo.edtJustificativa->text(),
                false, Loja->dsIdEmpresaENotas))
        Local->MSG_OK(QStringLiteral("Inutilização realizada com sucesso!"));
}

void TfrmMonitoramentoFiscal_ENotas::CopiarIDdaNota1Click() {
    const QTreeWidgetItem* item = lsvRegistros->currentItem();
    if (!item) return;
    // Copies the id the row was listed with, without reading the table again as idNota() does.
    QGuiApplication::clipboard()->setText(item->data(cStatus, Papel::IdNota).toString());
}
