#pragma once
#include <QTabWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TButtonedEdit;
class TfrmSimples;

// The customer tabs of the sale's "Dados": the customer by CPF or CNPJ,
// taken from the person registrations, the checks a sale asks of the
// customer, the phone checks and the two guarantors of a natural-person sale.
class TVendaCliente : public QTabWidget {
    Q_OBJECT
public:
    explicit TVendaCliente(TfrmSimples& form, QWidget* parent = nullptr);

    // The sale is being inserted: a CPF or CNPJ typed finds its customer.
    std::function<bool()> Incluindo;

    int idPessoa = 0;
    int idLogradouro = 0;
    int idAvalista1 = 0;
    int idAvalista2 = 0;
    bool flNegativada = false;

    QWidget* tbsCliente;
    QWidget* tbsEmpresa;
    QWidget* tbsEndereco;
    QWidget* tbsAvalistas;
    // "CLIENTE (F6)"
    QLineEdit* edtCPF;
    QToolButton* btnLocalizaCPF;
    QLineEdit* edtRG;
    QLineEdit* edtNome;
    QLineEdit* medtNascimento;
    QLineEdit* edtSexo;
    QLineEdit* edtEstadoCivil;
    QLineEdit* edtOcupacao;
    QLineEdit* edtNaturalidade;
    QLineEdit* medtCelular1;
    QLineEdit* medtCelular2;
    QLineEdit* medtTelefoneFixo;
    QLineEdit* edtEmail;
    QLineEdit* edtApelido;
    QLineEdit* edtPai;
    QLineEdit* edtMae;
    QLineEdit* edtRemuneracao;
    QLineEdit* edtEmpresa;
    QLineEdit* medtTelefoneEmpresa;
    QLabel* lblNegativada;
    // "EMPRESA (F7)"
    QLineEdit* edtCNPJ;
    QToolButton* btnLocalizaCNPJ;
    QLineEdit* edtNomeFantasia;
    QLineEdit* edtRazaoSocial;
    QLineEdit* medtCelular1PJ;
    QLineEdit* medtCelular2PJ;
    QLineEdit* medtTelefoneFixoPJ;
    QLineEdit* edtEmailPJ;
    // "ENDEREÇO (F8)"
    QLineEdit* edtLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QLineEdit* edtBairro;
    QLineEdit* edtMunicipio;
    QLineEdit* edtCEP;
    // "AVALISTAS (F9)": one group per guarantor.
    struct Avalista {
        QGroupBox* grupo;
        TButtonedEdit* bedtNome;
        QLineEdit* edtCPF;
        QLineEdit* medtCelular1;
        QLineEdit* medtCelular2;
        QLineEdit* medtTelefoneFixo;
        QLineEdit* edtEndereco;
        QToolButton* btnLimpa;
    };
    Avalista Avalista1;
    Avalista Avalista2;

    // The pages of a natural person or of a company.
    void AplicaTipo(bool pessoaFisica);
    // F6 to F9 bring their page when it is shown; false for other keys.
    bool MostraPaginaDaTecla(int tecla);
    // The document fields take typing (a new sale) or only show the customer.
    void LiberaDocumento(bool editavel);
    void MostraNegativada(bool negativada);
    // Fills the fields from person idPessoaChave (natural or legal); a key
    // without a row changes no field.
    void MontaDadosPessoa(int idPessoaChave);
    void LimpaCamposPessoa();
    // The customer's checks of a save, in their order; false after the
    // refusal (the field at fault focused).
    bool Valida(bool pessoaFisica);
    void BuscaCPF();
    void BuscaCNPJ();
    // The guarantors of sale idVenda with these keys (0: none).
    void MontaAvalistas(int idVenda, int avalista1, int avalista2);
    void AbreCadastroPessoa(bool fisica);
    void LocalizaAvalista(int numero);
    void LimpaAvalista(int numero);
    // The e-mail of the customer of this type.
    QString Email(bool pessoaFisica) const;

private:
    void montaCliente();
    void montaEmpresa();
    void montaEndereco();
    void montaAvalistas();
    void liga();
    void LigaChecagemTelefones();
    bool VerificaCamposPF();
    bool VerificaCamposPJ();
    Avalista& avalista(int numero) { return numero == 1 ? Avalista1 : Avalista2; }
    void MostraAvalista(Avalista& a, const QString& nome, const QString& cpf, const QString& c1,
                        const QString& c2, const QString& fixo, const QString& endereco);

    TfrmSimples& m_form;
};

namespace vendas {
// The background of a field the sale opens or closes for typing.
void FundoEditavel(QWidget* w, bool editavel);
} // namespace vendas
