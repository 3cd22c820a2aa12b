#pragma once
#include <QTabWidget>

class QLineEdit;
class QToolButton;
class RadioGroup;
class TfrmSimples;
namespace db {
class Query;
}

// The parties of the NF-e being edited, each on its page: the emitting store
// ("Emitente"), and the recipient: a store, a company customer or a supplier
// ("Destino PJ"), or a natural person ("Destino PF"). A code typed and
// confirmed with Enter, or picked in its registration, brings the party.
class TNotaFiscalPartes : public QTabWidget {
    Q_OBJECT
public:
    explicit TNotaFiscalPartes(TfrmSimples& form, QWidget* parent = nullptr);
    ~TNotaFiscalPartes() override;

    QWidget* tbsEmitente;
    QWidget* tbsDestinoPJ;
    QWidget* tbsDestinoPF;
    struct CamposEmpresa {
        QLineEdit* edtCodigo;
        QToolButton* btnCodigo;
        QLineEdit *edtIE, *edtCodCidade, *edtCNPJ, *edtFantasia, *edtRazao, *edtLogradouro,
                *edtNumero, *edtComplemento, *edtMunicipio, *edtUF, *edtBairro, *edtCEP, *edtCodUF;
    };
    CamposEmpresa Emitente;
    CamposEmpresa DestinoPJ;
    RadioGroup* rgTipoDestinatario;
    QLineEdit* edtContribuinte;
    struct CamposPessoa {
        QLineEdit* edtCodigo;
        QToolButton* btnCodigo;
        QLineEdit *edtAniversario, *edtCodCidade, *edtCPF, *edtNome, *edtLogradouro, *edtNumero,
                *edtComplemento, *edtMunicipio, *edtCodUF, *edtUF, *edtBairro, *edtCEP;
    };
    CamposPessoa DestinoPF;

    // The parties given: legal persons, the emitting store, documents.
    int idEmitente = 0;
    int idLojaO = 0;
    QString cdCNPJO;
    int idDestinatario = 0;
    QString cdCNPJD;
    bool flPessoaFisica = false;

    // Every field and party emptied.
    void Limpa();
    // The parties of a stored note: the emitting store's code, the recipient's
    // code, its kind (0 store, 1 customer, 2 supplier) and whether it is a person.
    void Mostra(const QString& cdLoja, const QString& cdDestino, int tipoDestino,
                bool pessoaFisica);
    // Both parties given; else the user is told which is missing and its page shown.
    bool Informadas();
    // The checks of a save, in their order; false after the refusal.
    bool Valida();

    bool CarregaEmitente();
    bool CarregaDestinatarioPJ();
    bool CarregaDestinatarioPF();
    void edtEmitenteEnter();
    void btnEmitenteClick();
    void edtDestinoPJEnter();
    void btnDestinoPJClick();
    void edtDestinoPFEnter();
    void btnDestinoPFClick();

signals:
    // Another emitting store: the items, its stock rows, no longer stand.
    void EmitenteMudou();
    // The recipient's tax regime (CRT 1 to 3; 4 for a person) decides the CSOSN.
    void RegimeDestinatario(int cdCRT);
    // A recipient was given: the items come next.
    void DestinatarioEscolhido();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* montaEmpresa(CamposEmpresa& c, const char* prefixo, QWidget* extra);
    QWidget* montaPessoa();
    void liga();
    void limpaEmpresa(CamposEmpresa& c, bool comCodigo, bool comCNPJ = true);
    void limpaPessoa(bool comCodigo);
    void mostraEmpresa(CamposEmpresa& c, db::Query& q);

    TfrmSimples& m_form;
    db::Query* m_qry;
};
