#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QList>
#include <memory>

class DateTimePicker;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class TIntegerEdt;
namespace net {
class FtpClient;
}

// The developers' release window: the version record of a system (registered
// here when a new version is released) and the release steps on the
// developer's machine: build the installer, update and commit the source
// working copy, upload the installer to the download server. Every step is
// logged. A second page links the version to the IT support ticket that asked
// for it and adds history lines to that ticket.
//
// Opening contract (the systems registration opens it by class name): set the
// four number edits (edtNnVersao1..4), edtDtLancamento, medtHrLancamento
// ("HH:mm"), the two check boxes and mmoDsAtualizacao, and the properties
// Incluindo, ChaveID and nmSistema; call MontaProtocolo(idProtocolo) for a
// version linked to a ticket, or OcultaProtocolo(); show it modally. With
// Incluindo the version is written here; otherwise the caller writes the
// edited values after mrOk.
class TfrmCadVersaoSistema : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(bool Incluindo MEMBER Incluindo)
    Q_PROPERTY(int ChaveID MEMBER ChaveID)
    Q_PROPERTY(QString nmSistema MEMBER nmSistema)
    Q_PROPERTY(int idVersaoSistema MEMBER idVersaoSistema)
    Q_PROPERTY(int Protocolo MEMBER Protocolo)
public:
    explicit TfrmCadVersaoSistema(QWidget* parent = nullptr);
    ~TfrmCadVersaoSistema() override;

    QTabWidget* PageControl1;
    QWidget* tbsVersao;
    QWidget* tbsProtocolo;
    TIntegerEdt* edtNnVersao1;
    TIntegerEdt* edtNnVersao2;
    TIntegerEdt* edtNnVersao3;
    TIntegerEdt* edtNnVersao4;
    DateTimePicker* edtDtLancamento;
    QLineEdit* medtHrLancamento;
    QCheckBox* chbFlAtualizacaoAtiva;
    QCheckBox* chbFlVersaoMinima;
    QPlainTextEdit* mmoDsAtualizacao;
    QPlainTextEdit* mmoLog;
    QPushButton* Button1; // "Instalador"
    QPushButton* Button2; // "Atualizar"
    QPushButton* Button3; // "Commitar"
    QPushButton* btnEnviarFTP;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    QLineEdit* bedtBusca;
    QAction* bedtBuscaRightButton;
    QLineEdit* edtStatus;
    QLineEdit* edtAssunto;
    QLineEdit* edtSolicitante;
    QLineEdit* edtDtSolicitacao;
    QTextEdit* rchDescricao;
    QTreeWidget* lsvHistorico; // data of column 0: the stored line's key, none for lines added here
    QMenu* popHistorico;
    QAction* Adicionar1;
    QAction* Alterar1;
    QAction* Remover1;

    db::Query* qryProtocolo;
    db::Query* qryHistorico;
    db::StoredProc SPISegVersaoSistema;
    db::StoredProc SPIproProtocoloVersaoSistema;
    db::StoredProc SPIproHistorico;
    db::StoredProc SPUproProtocolo_AlteraStatus;
    db::StoredProc SPUsegVersaoSistema_dsSHA256;

    bool Incluindo = false;
    int ChaveID = 0; // the system's key
    QString nmSistema;
    int idVersaoSistema = 0; // the version inserted here
    int Protocolo = 0;       // the linked ticket, 0 when none
    std::unique_ptr<net::FtpClient> IdFTP1;
    QList<QThread*> T; // update steps still running

    // Shows the ticket and its history on the "Protocolo" page.
    Q_INVOKABLE void MontaProtocolo(int idProtocolo);
    // Hides the "Protocolo" page (a version without a ticket).
    Q_INVOKABLE void OcultaProtocolo();

    void btnOKClick();
    void btnCancelarClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void btnEnviarFTPClick();
    void bedtBuscaRightButtonClick();
    void Adicionar1Click();
    void Alterar1Click();
    void Remover1Click();
    void lsvHistoricoCustomDrawItem(QTreeWidgetItem* item);

    // Waits for the update steps still running and shows what they logged.
    void AguardaAtualizacoes();

    // "2.0.1.15" and "Ivelo_2_0_1_15", from the four number edits.
    QString VersaoTexto() const;
    QString NomeInstalador() const;
    // Where the installer step leaves the installer and the upload reads it.
    QString ArquivoInstalador() const;
    // SHA-256 (hex) of the installer uploaded from this window, empty before.
    QString dsSHA256Enviado() const { return m_dsSHA256; }

    void Log(const QString& linha);

protected:
    void FormShow() override;

private:
    QMap<QString, QString> marcadores(const QString& pasta) const;
    bool historicoGravado(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* historicoSelecionado(const QString& acao);
    void gravaVersao();
    void gravaHistoricos();
    void registraDigest();
    QString m_dsSHA256;
    bool m_vinculoGravado = false;
};
