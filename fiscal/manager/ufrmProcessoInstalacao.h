#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
namespace db {
class Query;
}

// Guides IT staff through setting up a shop workstation for CF-e on the
// fiscal-manager route: links to the installers (opened in the browser,
// never downloaded and run from here) and the values to type into the local
// agent's configuration for a chosen shop, each with a copy button. The
// shop's manager password is only shown as set or not set: it stays sealed.
class TfrmInstalacao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInstalacao(QWidget* parent = nullptr);
    ~TfrmInstalacao() override;

    // Setting: base address of the maker's installer download server.
    static inline const QString ChaveServidorInstaladores = QStringLiteral("InstallerDownloadHost");
    // Setting: the user of the fiscal manager's configuration ("admin" unless set).
    static inline const QString ChaveUsuarioManager = QStringLiteral("FiscalManagerUser");
    static inline const QString PastaInstaladores = QStringLiteral("/kov/Fiscal/Instaladores/");

    QTabWidget* pgc;
    QComboBox* cmbLoja;
    QPushButton* btnDriverMFE;
    QPushButton* btnJava;
    QPushButton* btnNeverStop;
    QPushButton* btnConfigurarNeverStop;
    QPushButton* btnAtivador;
    QScrollArea* sbxDados;
    QLineEdit* edtSignAC;
    QLineEdit* edtCNPJSH;
    QLineEdit* edtBiblioteca;
    QLineEdit* edtGrupo;
    QLineEdit* edtUsuario;
    QLineEdit* edtServidor;
    QLineEdit* edtCNPJ;
    QLineEdit* edtSenha;
    QLineEdit* edtPorta;
    QLineEdit* edtEntrada;
    QLineEdit* edtSaida;

    // The address of an installer under the download folder; empty when the
    // server is not configured.
    static QString EnderecoInstalador(const QString& arquivo);
    void AbreInstalador(const QString& arquivo);
    // Fills the second tab from the chosen shop; false (after the message) when none is chosen.
    bool MostraDados();

protected:
    void FormShow() override;

private:
    QLineEdit* campo(QWidget* pai, const char* nome, const QString& rotulo, bool copia,
                     class QGridLayout* g, int linha);
    db::Query* qryLojas;
};
