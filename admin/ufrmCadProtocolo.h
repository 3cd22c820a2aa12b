#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;

// The requester's own IT support tickets on the corporate database: the open
// ones, a new one, and changes while the IT department has not taken it yet.
// In pick mode (the release tool) it hands back the chosen ticket's key.
class TfrmCadProtocolo : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadProtocolo(QWidget* parent = nullptr);

    QLineEdit* edtNnProtocolo;
    QLineEdit* edtDtProtocolo;
    QLineEdit* edtHhProtocolo;
    QLineEdit* edtNmSolicitante;
    QLineEdit* edtNmFilial;
    QLineEdit* edtDestino;
    QLineEdit* edtAssunto;
    QLineEdit* edtDsTitulo;
    QLineEdit* edtDsEmail;
    QLineEdit* edtdsTelefone;
    QTextEdit* redDsSolicitacao;
    QWidget* tbsAnexos;
    QTreeWidget* lsvAnexos;
    QPushButton* btnDownload;
    QPushButton* btnAnexar;
    QWidget* tbsHistorico;
    QTreeWidget* lsvHistorico;

    // Shows only the ticket's own page on the data tab (the detail tabs stay
    // hidden in every state); the release tool's pick mode sets it.
    bool SomenteAbaPrincipal = false;

    // The fixed values of a new ticket: the branch and subject under which the
    // corporate registry files this system's tickets.
    static constexpr int idFilialProtocolos = 108;
    static constexpr int idAssuntoProtocolos = 136;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbtIncluiClick() override;
    void tbtGravaClick() override;
    void tbtExcluiClick() override;
    void tbtCancelaClick() override;
    void tbsDadosShow() override;
    void btnLocalizaClick() override;

    // Whether the logged-in user may delete tickets (the setting names them).
    static bool AdministradorProtocolos();

protected:
    void FormShow() override;
    void AjustaAbasAposGravar() override;

private:
    enum OpcaoLocaliza { LocalizaNumero, LocalizaTitulo, LocalizaStatus, LocalizaData };
    void aplicaAbasVisiveis();
    // The values the insert and the change send alike.
    void parametrosComuns(db::StoredProc& sp);
};
