#pragma once
#include "Atualizacao.h"
#include "LabelClicavel.h"
#include "ufrmSimples.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

struct TConexao;

// "Acesso ao Sistema": chooses and opens the database connection, compares
// the database's schema with the program's, checks the user, opens the
// access-history row and runs the update step.
class TfrmLogin : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr); // FormCreate

    QLabel* lblnmPrograma;
    QLabel* lbldsPrograma;
    QLabel* lblVersao;
    QLabel* lblCopyright;
    QLabel* lblMensagens;
    QLabel* lblConexao;
    QLabel* lblLogin;
    QLabel* lblSenha;
    QComboBox* cmbConexao;
    QLineEdit* edtLogin;
    QLineEdit* edtSenha;
    QAction* actVerSenha;
    TLabelClicavel* lblEntrar;
    QFrame* shpEntrar;
    QLabel* imgLogo;
    QProgressBar* ProgressBar1;

    int SRV = -1; // index of the connection asked for on the command line
    QString L, S; // login and password given on the command line
    bool FecharComOK = false;
    int EsperaObrigatoriaMs = 2000; // pause that announces a mandatory update

    bool ConectaServidor(const QString& status);
    void ExibeCamposLogin(bool exibe);
    // The connection step, run when the form first becomes active.
    void FormActivate();
    void cmbConexaoChange();
    void Entrar();
    std::optional<VersaoDisponivel> BuscaAtualizacao();
    // True: no update was started and the login may go on. `obrigatoria`
    // tells whether the version found was mandatory.
    bool VerificaAtualizacao(bool& obrigatoria);
    void setImagemLogin(const QPixmap& p);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void aplicaCor(QWidget* w, const QColor& c);
    void encerra();
    // The database's schema against the one this program carries, once
    // connected: a newer one is refused (false, the program ends); an older
    // one waits for the user who logs in (m_esquemaAntigo).
    bool ConfereEsquema();
    // A database at an older schema, once the login and password are right:
    // the user who administers versions may upgrade it from here, anyone else
    // is refused with the command that upgrades it.
    enum class PassoEsquema { Segue, Repete, Encerra };
    PassoEsquema AtualizaEsquema(const QString& login, const QString& senha);
    bool m_ativado = false;
    bool m_esquemaAntigo = false;
};
