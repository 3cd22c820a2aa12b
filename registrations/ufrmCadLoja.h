#pragma once
#include "CascataEndereco.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class RadioGroup;
class TButtonedEdit;
class TIntegerEdt;

// The chain's shops: code, name, region, type and responsible user, the
// company data of the shop's legal person, and the fiscal settings every
// document of the shop reads (CF-e SAT data, NF-e numbering, the fiscal route
// with the company id at eNotas), the back-dating limit of its sales and its
// branch in the financial system. Other forms open it in pick mode.
class TfrmCadLoja : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadLoja(QWidget* parent = nullptr);
    ~TfrmCadLoja() override;

    // The operation that opens the fiscal settings of the shops.
    static constexpr int OperacaoParametrosFiscais = 100000090;
    // The shop type that sells under no company of its own.
    static constexpr int TipoSemPessoaJuridica = 3;

    // Code and CNPJ as loaded (the duplicate tests run only when they change),
    // the shop's legal person as loaded or picked.
    int cdLoja = 0;
    QString cdCNPJ;
    int idPessoaJuridica = 0;

    db::Query* qryDados; // lookups and checks

    QWidget* tbsParametros;

    // "Principal"
    QGroupBox* gbDados;
    TIntegerEdt* edtCodigoLoja;
    QLineEdit* edtNomeLoja;
    QComboBox* cmbGerente;
    QComboBox* cmbRegiao;
    QToolButton* btnRegiao;
    QComboBox* cmbTipoLoja;
    TIntegerEdt* edtQtdDias;
    QComboBox* cbbFilialFinanceira;
    QFrame* pnlInformacoes;
    QCheckBox* chkDesativada;
    QGroupBox* GroupBox5; // "PESSOA JURÍDICA"
    TButtonedEdit* bedtPessoa;
    QLineEdit* edtRazaoSocial;
    QLineEdit* medtCNPJ;
    QLineEdit* EdtDsEmail;
    QLineEdit* medtTel1;
    QLineEdit* medtTel2;
    QLineEdit* medtTelF;
    QComboBox* cmbCRT;
    QLineEdit* edtIE;
    QLineEdit* edtIM;
    QGroupBox* gbEndereco;
    QComboBox* cmbEstadoL;
    QComboBox* cmbCidadeL;
    QComboBox* cmbBairro;
    QComboBox* cmbLogradouro;
    QLineEdit* medtCEP;
    QLineEdit* edtNumero;
    QLineEdit* edtComplemento;
    QToolButton* SpeedButton1; // new district
    QToolButton* SpeedButton2; // new street
    QToolButton* SpeedButton4; // "Buscar endereço na internet"

    // "Parâmetros"
    QGroupBox* gbCFE;
    QPlainTextEdit* mmoSignAC;
    QLineEdit* edtAtivacao;
    QLineEdit* edtRequisicao;
    QLineEdit* edtChaveAcessoValidador;
    QFrame* pnlParametrosAtendimento;
    QGroupBox* gbNumeracao;
    QLineEdit* edtSerie;
    TIntegerEdt* iedtUltimaNFe;
    TIntegerEdt* iedtProximaNFe;
    RadioGroup* rgTipoEmissao;
    QGroupBox* gbENotas;
    QLineEdit* edtIdEmpresaENotas;

    // The address; its Logradouro maps the listed streets to their CEP.
    std::unique_ptr<TCascataEndereco> Endereco;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    bool ValidaGravacao() override;
    void tbsDadosShow() override;

    void MontaGerente(int idUsuario);
    void MontaRegiao(int idRegiao);
    void MontaTipoLoja(int idTipoLoja);
    void MontaFilialFinanceira(int idFilial);
    void MontaCRT(int idCRT);

    void cmbTipoLojaChange();
    void btnRegiaoClick();
    void bedtPessoaRightButtonClick();

    // Whether the user may see and change the fiscal settings.
    bool PossuiParametrosFiscais() const;

private:
    void montaTela();
    void montaPrincipal();
    void montaParametros();
    // Fills the legal-person group from the person's row; `comoCarregada`
    // makes its CNPJ the loaded one (only when the shop itself is shown).
    void CarregaPessoaJuridica(int idPessoa, bool comoCarregada);
    // The fiscal groups by the user's operation, then the numbering edits:
    // each editable only while the shop has no value stored for it.
    void HabilitaParametrosFiscais(bool serieGravada, bool ultimaGravada);
    void HabilitaPessoaJuridica();
    void parametros(db::StoredProc& sp);
    // The activation code for the procedures: the stored (sealed) value when
    // the user left it as loaded, else the shown text sealed.
    QVariant AtivacaoParaGravar(const QVariant& armazenada) const;
    bool ExisteCNPJ(const QString& cnpj);

    // The activation code as it was opened when the shop was shown.
    QString m_ativacaoCarregada;
};
