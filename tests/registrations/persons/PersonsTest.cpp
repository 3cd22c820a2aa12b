/*
 * Gives the person registration tests their data and their hands on the screen. The insert helpers
 * return the new key, which feeds the next call: a city's key goes to its district, the district's
 * to its street. The document helpers turn a small number into a CPF or CNPJ with valid check
 * digits, ready for the person inserts. The remaining helpers work the forms as a user would, and
 * the reply to the CEP search has to be registered before the action that opens that dialog.
 */
#include "PersonsTest.h"
#include "core/ufrmCad_SP.h"
#include "registrations/ufrmBuscaCEP.h"

#include <QLineEdit>
#include <QToolButton>

namespace {
// Appends the check digit of `base` for the weights starting at `peso`.
QString comDigito(const QString& base, int peso) {
    int soma = 0;
    for (QChar c : base) soma += c.digitValue() * peso--;
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return base + QString::number(resto < 2 ? 0 : 11 - resto);
}

QString comDigitoCNPJ(const QString& base) {
    static const int pesos13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // `base` must have 12 or 13 digits. The first check digit uses the weights from 5 on, hence
    // the shift by one; the second uses the full table, starting at 6.
    const int* pesos = base.size() == 12 ? pesos13 + 1 : pesos13;
    int soma = 0;
    for (int i = 0; i < base.size(); ++i) soma += base[i].digitValue() * pesos[i];
    const int resto = soma % 11;
    return base + QString::number(resto < 2 ? 0 : 11 - resto);
}
} // namespace

QString PersonsTest::cpf(int n) {
    const QString base = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
    // The second digit also covers the first, so the calls are nested and the starting weight
    // rises from 10 to 11. For n = 1 the base 000000001 sums to 2 and gets 9; then 3 + 18 = 21
    // leaves 10 and gives 1, so the result is 00000000191. `n` must not exceed nine digits.
    return comDigito(comDigito(base, 10), 11);
}

QString PersonsTest::cnpj(int n) {
    // `n` fills eight digits and 0001 completes the twelve that the first check digit needs. For n
    // = 1 the digits come out as 3 and 6.
    const QString base =
            QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    return comDigitoCNPJ(comDigitoCNPJ(base));
}

QString PersonsTest::nomeCompleto() {
    QString nome;
    while (nome.size() < 200) nome += QStringLiteral("JOÃO CONCEIÇÃO ");
    // Exactly 200 characters, with a Z at the end that goes missing if a field or column cuts the
    // name short. The accents make it longer in UTF-8 bytes than in characters.
    return nome.left(199) + QLatin1Char('Z');
}

int PersonsTest::cidade(const QString& nome, int idEstado) {
    return scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES (:n, :e) "
                                 "RETURNING idCidade"),
                  {{QStringLiteral("n"), nome}, {QStringLiteral("e"), idEstado}})
            .toInt();
}

int PersonsTest::bairro(const QString& nome, int idCidade) {
    return scalar(QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) VALUES (:n, :c) "
                                 "RETURNING idBairro"),
                  {{QStringLiteral("n"), nome}, {QStringLiteral("c"), idCidade}})
            .toInt();
}

// `cep` is a QVariant so that a street can be stored with a null CEP.
int PersonsTest::logradouro(const QString& nome, int idBairro, const QVariant& cep) {
    return scalar(QStringLiteral("INSERT INTO tbgLogradouro (nmLogradouro, idBairro, cdCEP) VALUES "
                                 "(:n, :b, :cep) RETURNING idLogradouro"),
                  {{QStringLiteral("n"), nome},
                   {QStringLiteral("b"), idBairro},
                   {QStringLiteral("cep"), cep}})
            .toInt();
}

int PersonsTest::pessoaFisica(const QString& nome, const QString& cdCPF, const QDate& nascimento,
                              const QString& rg) {
    // The tbgPessoa row goes in first, because the detail row below needs its key.
    const int id =
            scalar(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica) "
                                  "VALUES (nextval('sq_cdpessoa'), :n, 1) RETURNING idPessoa"),
                   {{QStringLiteral("n"), nome}})
                    .toInt();
    // An empty `rg` is stored as null, not as an empty string.
    exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF, dtNascimento, cdRG, "
                        "flMasculino) VALUES (:id, :cpf, :d, :rg, 1)"),
         {{QStringLiteral("id"), id},
          {QStringLiteral("cpf"), cdCPF},
          {QStringLiteral("d"), QDateTime(nascimento, QTime(0, 0))},
          {QStringLiteral("rg"), rg.isEmpty() ? QVariant() : QVariant(rg)}});
    return id;
}

int PersonsTest::pessoaJuridica(const QString& razao, const QString& cdCNPJ,
                                const QString& fantasia) {
    // The trade name is stored as the person's name, and the company name stands in when there is
    // none. The company name itself goes to the detail row either way.
    const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, "
                                         "flPessoaFisica, cdTelefoneFixo) "
                                         "VALUES (nextval('sq_cdpessoa'), :n, 0, '1133334444') "
                                         "RETURNING idPessoa"),
                          {{QStringLiteral("n"), fantasia.isEmpty() ? razao : fantasia}})
                           .toInt();
    exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial, cdIE) "
                        "VALUES (:id, :c, :r, '123456')"),
         {{QStringLiteral("id"), id}, {QStringLiteral("c"), cdCNPJ}, {QStringLiteral("r"), razao}});
    return id;
}

QList<int> PersonsTest::codigosEndereco() {
    return {100000811, 100000812, 100000813, 100000814, 100000815, 100000816, 100000817, 100000818};
}

void PersonsTest::escolhe(QComboBox* cmb, int chave) {
    int indice = -1;
    // With duplicate keys the last item wins. An item without data reads as 0, so key 0 can match
    // it.
    for (int i = 0; i < cmb->count(); ++i)
        if (cmb->itemData(i).toInt() == chave) indice = i;
    ASSERT_GE(indice, 0) << "no item with key " << chave << " in "
                         << cmb->objectName().toStdString();
    cmb->setCurrentIndex(indice);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so it is emitted here for the handlers that listen to it.
    emit cmb->activated(indice);
}

QStringList PersonsTest::coluna(TfrmCad_SP& f, const QString& campo) {
    QStringList out;
    const int c = f.QRY->fieldIndex(campo);
    for (int r = 0; r < f.QRY->RecordCount(); ++r) out << f.QRY->value(r, c).toString();
    return out;
}

void PersonsTest::pesquisa(TfrmCad_SP& f, const QString& opcao, const QString& texto) {
    const int i = f.cmbLocalizaPor->findText(opcao);
    // A failed assertion leaves only this helper; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_GE(i, 0) << "no search option " << opcao.toStdString();
    f.cmbLocalizaPor->setCurrentIndex(i);
    f.EdtTextoLocaliza->setText(texto);
    QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
}

QString PersonsTest::foco(QWidget& w) {
    // focusWidget() gives the child that last received focus in `w`, even when the window is not
    // active. An empty string means that none did.
    return w.focusWidget() ? w.focusWidget()->objectName() : QString();
}

void PersonsTest::respondeBuscaCEP(const QString& cep, int idEstado, int idCidade, int idBairro,
                                   int idLogradouro, const QString& complemento) {
    // The handler runs later, when the dialog opens, so it captures the arguments by value;
    // references would dangle by then.
    dialogs->onModal(QStringLiteral("TfrmBuscaCEP"), [=](QDialog& d) {
        // The cast to a reference throws std::bad_cast if the dialog is of another class.
        auto& b = dynamic_cast<TfrmBuscaCEP&>(d);
        b.medtCEP->setText(cep);
        // The keys are set directly, without running the dialog's own search, so they need not
        // agree with the CEP typed above.
        b.idEstado = idEstado;
        b.idCidade = idCidade;
        b.idBairro = idBairro;
        b.idLogradouro = idLogradouro;
        b.edtComplemento->setText(complemento);
        return static_cast<int>(mrOk);
    });
}
