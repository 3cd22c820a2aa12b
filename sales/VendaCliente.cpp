// The customer tabs of the sale entry: the customer by CPF or CNPJ, taken from
// the person registrations, the checks a sale asks of the customer, the phone
// checks and the two guarantors of a natural-person sale.
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "registrations/ufrmCadPessoaJuridica.h"
#include "ufrmVendaProdutos.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

// On leaving a phone field: empty or exactly `digitos` digits, else
// "Telefone inválido!" and the focus goes back. Each field checks its own value.
class ChecaTelefone : public QObject {
public:
    ChecaTelefone(QLineEdit* campo, int digitos) : QObject(campo), m_campo(campo), m_digitos(digitos) {
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::FocusOut || m_verificando || !m_campo->isEnabled() || m_campo->isReadOnly()) return false;
        const QString t = TextoMascara(m_campo);
        if (t.isEmpty() || t.size() == m_digitos) return false;
        m_verificando = true;
        Local->MSG_OK(QStringLiteral("Telefone inválido!"));
        m_campo->setFocus();
        m_verificando = false;
        return false;
    }

private:
    QLineEdit* m_campo;
    int m_digitos;
    bool m_verificando = false;
};

void fisica(QLineEdit* e, const QString& t) { e->setText(t.trimmed()); }

} // namespace

// ------------------------------------------------------------- customer type

void TfrmVendaProdutos::AplicaTipoCliente() {
    const bool pf = cmbTipo->currentIndex() <= 0;
    pgcCliente->setCurrentIndex(0);
    pgcCliente->setTabVisible(pgcCliente->indexOf(tbsCliente), pf);
    pgcCliente->setTabVisible(pgcCliente->indexOf(tbsEmpresa), !pf);
    pgcCliente->setTabVisible(pgcCliente->indexOf(tbsAvalistas), pf);
    // A sale shown puts its customer's document here afterwards.
    lblCPFCNPJ->setText(pf ? QStringLiteral("000.000.000-00") : QStringLiteral("00.000.000/0000-00"));
    pgcCliente->setCurrentWidget(pf ? tbsCliente : tbsEmpresa);
}

// ------------------------------------------------------------ finding people

void TfrmVendaProdutos::LimpaCamposPessoa() {
    idPessoa = 0;
    idLogradouro = 0;
    for (QLineEdit* e : {edtRG, edtNome, medtNascimento, edtSexo, edtEstadoCivil, edtOcupacao, edtNaturalidade, medtCelular1,
                         medtCelular2, medtTelefoneFixo, edtEmail, edtApelido, edtPai, edtMae, edtEmpresa, medtTelefoneEmpresa,
                         edtNomeFantasia, edtRazaoSocial, medtCelular1PJ, medtCelular2PJ, medtTelefoneFixoPJ, edtEmailPJ,
                         edtLogradouro, edtNumero, edtComplemento, edtBairro, edtMunicipio, edtCEP})
        e->clear();
    edtRemuneracao->setText(regional::formatGrouped(0, 2));
}

void TfrmVendaProdutos::BuscaCPF() {
    if (Op != TOperacao::i) return;
    const QString cpf = TextoMascara(edtCPF);
    if (cpf.size() != 11 || !TGeral::ValidaCPF(cpf)) return;
    LimpaCamposPessoa();
    const QVariant id = Local->Volte(QStringLiteral("SELECT MIN(idPessoa) AS idPessoa FROM tbgPessoaFisica WHERE cdCPF = :cpf"),
                                     QStringLiteral("idPessoa"), Binds{{QStringLiteral("cpf"), cpf}});
    if (id.isNull()) {
        Local->MSG_OK(QStringLiteral("Cliente Não Identificado pelo CPF. Localize o na tela a seguir Ou realize um novo Cadastro!"));
        AbreCadastroPessoa(true);
        return;
    }
    MontaDadosPessoa(id.toInt());
}

void TfrmVendaProdutos::BuscaCNPJ() {
    if (Op != TOperacao::i) return;
    const QString cnpj = TextoMascara(edtCNPJ);
    if (cnpj.size() != 14 || !TGeral::ValidaCNPJ(cnpj)) return;
    LimpaCamposPessoa();
    const QVariant id = Local->Volte(QStringLiteral("SELECT MIN(idPessoa) AS idPessoa FROM tbgPessoaJuridica WHERE cdCNPJ = :cnpj"),
                                     QStringLiteral("idPessoa"), Binds{{QStringLiteral("cnpj"), cnpj}});
    if (id.isNull()) {
        Local->MSG_OK(QStringLiteral("Cliente Não Identificado pelo CNPJ. Localize o na tela a seguir Ou realize um novo Cadastro!"));
        AbreCadastroPessoa(false);
        return;
    }
    MontaDadosPessoa(id.toInt());
}

void TfrmVendaProdutos::AbreCadastroPessoa(bool fisica) {
    // Not modal: the registration hands the chosen person back to every open
    // sale window through IVendaPessoa and closes itself.
    TfrmCadPessoa* f = fisica ? static_cast<TfrmCadPessoa*>(new TfrmCadPessoaFisica)
                              : static_cast<TfrmCadPessoa*>(new TfrmCadPessoaJuridica);
    f->Secundaria = true;
    f->flCadastroVenda = true;
    if (idPessoa > 0) {
        f->ChaveID = idPessoa;
        f->LocalizaID = true;
    }
    Local->MostraFormulario(f);
}

void TfrmVendaProdutos::MontaDadosPessoa(int idPessoaChave) {
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral(
        "SELECT P.idPessoa, P.flPessoaFisica, P.nmPessoa, P.dsEmail, P.cdTelefoneC1, P.cdTelefoneC2, P.cdTelefoneFixo, "
        "P.idLogradouro, P.nnEndereco, P.dsComplemento, E.nmLogradouro, E.nmBairro, E.nmCidade, E.sgEstado, E.cdCEP, "
        "PF.cdCPF, PF.cdRG, PF.dtNascimento, PF.flMasculino, PF.dsApelido, PF.nmMae, PF.nmPai, PF.vlRemuneracao, "
        "COALESCE(PF.flNegativada, 0) AS flNegativada, N.nmCidade AS nmCidadeNascimento, N.sgEstado AS sgEstadoNascimento, "
        "PR.dsProfissao, EC.dsEstadoCivil, PJ.cdCNPJ, PJ.nmRazaoSocial "
        "FROM tbgPessoa P "
        "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
        "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = P.idPessoa "
        "LEFT JOIN (SELECT DISTINCT idCidade, nmCidade, sgEstado FROM vwEndereco) N ON N.idCidade = PF.idCidadeNascimento "
        "LEFT JOIN tbgProfissao PR ON PR.idProfissao = PF.idProfissao "
        "LEFT JOIN tbgEstadoCivil EC ON EC.idEstadoCivil = PF.idEstadoCivil "
        "LEFT JOIN tbgPessoaJuridica PJ ON PJ.idPessoa = P.idPessoa "
        "WHERE P.idPessoa = :id"));
    qryAux->ParamByName(QStringLiteral("id")).Value = idPessoaChave;
    Local->AbreConexao(*qryAux);
    if (!qryAux->IsEmpty()) {
        auto campo = [this](const char* nome) { return qryAux->FieldByName(QLatin1String(nome)); };
        auto texto = [&](const char* nome) { return campo(nome).AsString().trimmed(); };
        if (campo("flPessoaFisica").AsBoolean()) {
            flNegativada = campo("flNegativada").AsBoolean();
            fisica(edtNome, texto("nmPessoa"));
            fisica(edtCPF, texto("cdCPF"));
            fisica(edtRG, texto("cdRG"));
            medtNascimento->setText(campo("dtNascimento").IsNull() ? QString()
                                                                   : campo("dtNascimento").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
            edtSexo->setText(campo("flMasculino").AsBoolean() ? QStringLiteral("MASCULINO") : QStringLiteral("FEMININO"));
            fisica(edtApelido, texto("dsApelido"));
            fisica(edtMae, texto("nmMae"));
            fisica(edtPai, texto("nmPai"));
            fisica(edtEmail, texto("dsEmail"));
            fisica(medtCelular1, texto("cdTelefoneC1"));
            fisica(medtCelular2, texto("cdTelefoneC2"));
            fisica(medtTelefoneFixo, texto("cdTelefoneFixo"));
            edtNaturalidade->setText(texto("nmCidadeNascimento").isEmpty()
                                         ? QString()
                                         : texto("nmCidadeNascimento") + QStringLiteral(" / ") + texto("sgEstadoNascimento"));
            fisica(edtEstadoCivil, texto("dsEstadoCivil"));
            fisica(edtOcupacao, texto("dsProfissao"));
            edtRemuneracao->setText(regional::formatGrouped(campo("vlRemuneracao").AsCurrency().toDouble(), 2));
        } else {
            flNegativada = false;
            fisica(edtCNPJ, texto("cdCNPJ"));
            fisica(edtNomeFantasia, texto("nmPessoa"));
            fisica(edtRazaoSocial, texto("nmRazaoSocial"));
            fisica(edtEmailPJ, texto("dsEmail"));
            fisica(medtCelular1PJ, texto("cdTelefoneC1"));
            fisica(medtCelular2PJ, texto("cdTelefoneC2"));
            fisica(medtTelefoneFixoPJ, texto("cdTelefoneFixo"));
        }
        edtMunicipio->setText(texto("nmCidade").isEmpty() ? QString() : texto("nmCidade") + QStringLiteral(" / ") + texto("sgEstado"));
        fisica(edtBairro, texto("nmBairro"));
        fisica(edtLogradouro, texto("nmLogradouro"));
        fisica(edtCEP, texto("cdCEP"));
        fisica(edtNumero, texto("nnEndereco"));
        fisica(edtComplemento, texto("dsComplemento"));
        idLogradouro = campo("idLogradouro").AsInteger();
        idPessoa = campo("idPessoa").AsInteger();
    }
    qryAux->Close();
    lblNegativada->setVisible(flNegativada);
}

// ------------------------------------------------------------------ checks

bool TfrmVendaProdutos::VerificaCamposPF() {
    if (!TGeral::ValidaCPF(TextoMascara(edtCPF))) {
        edtCPF->clear();
        return Recusa(QStringLiteral("CPF inválido!"), edtCPF);
    }
    if (edtNome->text().trimmed().isEmpty()) return Recusa(QStringLiteral("Campo 'Nome' obrigatório!"), edtNome);
    if (!TGeral::ValidaData(medtNascimento->text(), true))
        return Recusa(QStringLiteral("Campo 'Nascimento' obrigatório!"), medtNascimento);
    QDateTime nascimento;
    regional::parseDateTime(medtNascimento->text(), nascimento);
    const int idade = Local->VerificaIdade(nascimento.date());
    if (idade <= 17) return Recusa(QStringLiteral("Idade deve ser superior a 18!"), medtNascimento);
    if (idade >= 123) return Recusa(QStringLiteral("Verifique se a idade é realmente superior a 122 anos!"), medtNascimento);
    if (TextoMascara(medtCelular1).isEmpty() && TextoMascara(medtCelular2).isEmpty() && TextoMascara(medtTelefoneFixo).isEmpty())
        return Recusa(QStringLiteral("Informe ao menos um telefone para contato!"), medtCelular1);
    return true;
}

bool TfrmVendaProdutos::VerificaCamposPJ() {
    if (edtNomeFantasia->text().trimmed().isEmpty()) return Recusa(QStringLiteral("Campo 'Nome Fantasía' obrigatório!"), edtCNPJ);
    if (edtRazaoSocial->text().trimmed().isEmpty()) return Recusa(QStringLiteral("Campo 'Razão Social' obrigatório!"), edtCNPJ);
    if (!TGeral::ValidaCNPJ(TextoMascara(edtCNPJ))) {
        edtCNPJ->clear();
        return Recusa(QStringLiteral("Campo 'CNPJ' obrigatório!"), edtCNPJ);
    }
    if (TextoMascara(medtCelular1PJ).isEmpty() && TextoMascara(medtCelular2PJ).isEmpty() &&
        TextoMascara(medtTelefoneFixoPJ).isEmpty())
        return Recusa(QStringLiteral("Informe ao menos um telefone para contato!"), edtCNPJ);
    return true;
}

// -------------------------------------------------------------- guarantors

void TfrmVendaProdutos::MostraAvalista(Avalista& a, const QString& nome, const QString& cpf, const QString& c1, const QString& c2,
                                       const QString& fixo, const QString& endereco) {
    a.bedtNome->setText(nome.trimmed());
    a.edtCPF->setText(cpf.trimmed());
    a.medtCelular1->setText(c1.trimmed());
    a.medtCelular2->setText(c2.trimmed());
    a.medtTelefoneFixo->setText(fixo.trimmed());
    a.edtEndereco->setText(endereco.trimmed());
}

void TfrmVendaProdutos::MontaAvalistas(int avalista1, int avalista2) {
    idAvalista1 = avalista1;
    idAvalista2 = avalista2;
    for (int n : {1, 2}) MostraAvalista(avalista(n), {}, {}, {}, {}, {}, {});
    if (avalista1 <= 0 && avalista2 <= 0) return;
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral("SELECT * FROM vwAvalistaVenda WHERE idVenda = :v"));
    qryAux->ParamByName(QStringLiteral("v")).Value = ChaveID;
    Local->AbreConexao(*qryAux);
    if (!qryAux->IsEmpty()) {
        for (int n : {1, 2}) {
            if ((n == 1 ? avalista1 : avalista2) <= 0) continue;
            auto c = [&](const QString& nome) { return qryAux->FieldByName(nome + QString::number(n)).AsString(); };
            MostraAvalista(avalista(n), c(QStringLiteral("nmAvalista")), c(QStringLiteral("cdCPFAvalista")),
                           c(QStringLiteral("cdTelefoneC1Avalista")), c(QStringLiteral("cdTelefoneC2Avalista")),
                           c(QStringLiteral("cdTelefoneFixoAvalista")), c(QStringLiteral("EnderecoAvalista")));
        }
    }
    qryAux->Close();
}

void TfrmVendaProdutos::LocalizaAvalista(int numero) {
    (numero == 1 ? idAvalista1 : idAvalista2) = 0;
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    if (Local->ShowModal(f) != mrOk || !f.QRY->Active() || f.QRY->IsEmpty()) return;
    auto c = [&f](const char* nome) { return f.QRY->FieldByName(QLatin1String(nome)).AsString().trimmed(); };
    (numero == 1 ? idAvalista1 : idAvalista2) = f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    MostraAvalista(avalista(numero), c("nmPessoa"), c("cdCPF"), c("cdTelefoneC1"), c("cdTelefoneC2"), c("cdTelefoneFixo"),
                   c("nmLogradouro") + QStringLiteral(", ") + c("nnEndereco") + QStringLiteral(" | ") + c("nmCidade") +
                       QStringLiteral("-") + c("sgEstado"));
}

void TfrmVendaProdutos::LimpaAvalista(int numero) {
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover os dados do Avalista ?")) != mrYes) return;
    (numero == 1 ? idAvalista1 : idAvalista2) = 0;
    MostraAvalista(avalista(numero), {}, {}, {}, {}, {}, {});
}

// The phone checks: each field checks its own value (a mobile has 11 digits, a fixed line 10).
void TfrmVendaProdutos::LigaChecagemTelefones() {
    for (QLineEdit* e : {medtCelular1, medtCelular2, medtTelefoneEmpresa, Avalista1.medtCelular1, Avalista1.medtCelular2,
                         Avalista2.medtCelular1, Avalista2.medtCelular2})
        new ChecaTelefone(e, 11);
    for (QLineEdit* e : {medtTelefoneFixo, Avalista1.medtTelefoneFixo, Avalista2.medtTelefoneFixo}) new ChecaTelefone(e, 10);
}
