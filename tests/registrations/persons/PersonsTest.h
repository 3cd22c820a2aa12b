#pragma once
#include "IveloTest.h"
#include "core/VendaPessoa.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>

class TfrmCad_SP;

// Persons, companies and addresses on the test database, and helpers to
// drive the registration forms.
class PersonsTest : public IveloTest {
protected:
    static constexpr int SP = 35; // key of the state São Paulo
    static constexpr int RJ = 33;

    // A valid CPF / CNPJ made from a number (check digits computed).
    static QString cpf(int n);
    static QString cnpj(int n);
    // A person's name of the full width the name column holds (200
    // characters), accented, so neither a box nor the column may cut it.
    static QString nomeCompleto();

    int cidade(const QString& nome, int idEstado = SP);
    int bairro(const QString& nome, int idCidade);
    int logradouro(const QString& nome, int idBairro, const QVariant& cep = {});
    // A natural person written straight to the tables; returns its key.
    int pessoaFisica(const QString& nome, const QString& cdCPF,
                     const QDate& nascimento = QDate(1980, 5, 10), const QString& rg = {});
    // A legal person written straight to the tables; returns its key.
    int pessoaJuridica(const QString& razao, const QString& cdCNPJ, const QString& fantasia = {});

    // The codes the district and street forms need to be used in pick mode.
    static QList<int> codigosEndereco();

    // The postal-code dialog, when it opens, answers OK with this address.
    void respondeBuscaCEP(const QString& cep, int idEstado, int idCidade, int idBairro,
                          int idLogradouro, const QString& complemento);

    // Chooses the combo item holding `chave`, as a user would (its change handler runs).
    static void escolhe(QComboBox* cmb, int chave);
    // The values of one column of a registration form's list, in order.
    static QStringList coluna(TfrmCad_SP& f, const QString& campo);
    // Runs a search on a registration form.
    static void pesquisa(TfrmCad_SP& f, const QString& opcao, const QString& texto);
    // The object name of the control that has (or will get) the focus.
    static QString foco(QWidget& w);

    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        T* c = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << "no child " << nome;
        return c;
    }
};

// A sale window as the sale form will be one: it only records what it receives.
class VendaDeTeste : public IVendaPessoa {
public:
    void MontaDadosPessoa(int idPessoaChave) override { recebidos << idPessoaChave; }
    QList<int> recebidos;
};
