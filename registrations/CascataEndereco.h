#pragma once
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TfrmSimples;
namespace db {
class Query;
}

// The address block of the person and agreement registrations: state > city
// > district > street combos (each with a first item of key 0), the chosen
// street's CEP, the house number and the complement. Records keep only the
// street key; the rest is loaded from it. The form owns the controls; Liga
// runs their changes through the steps below.
class TCascataEndereco {
public:
    // How the state combo shows a state, and in which order.
    enum class TextoEstado {
        Sigla,     // "SP", ordered by state name
        SiglaNome, // "SP - São Paulo", ordered by UF
        NomeSigla, // "São Paulo - SP", ordered by state name
    };
    struct Controles {
        QComboBox* estado = nullptr;
        QComboBox* cidade = nullptr;
        QComboBox* bairro = nullptr;
        QComboBox* logradouro = nullptr;
        QLineEdit* cep = nullptr;
        QLineEdit* numero = nullptr;
        QLineEdit* complemento = nullptr;
    };

    // The "Endereço" group every registration with an address lays out the
    // same way: state, city and district over CEP, street, number and
    // complement, the new-district and new-street buttons beside their combos
    // and, when asked, the postal-code look-up beside the CEP.
    // The controls land in the form's own members; without `buscaCEP` the
    // group has no look-up button.
    struct Membros {
        QComboBox*& estado;
        QComboBox*& cidade;
        QComboBox*& bairro;
        QComboBox*& logradouro;
        QLineEdit*& cep;
        QLineEdit*& numero;
        QLineEdit*& complemento;
        QToolButton*& novoBairro;     // SpeedButton1
        QToolButton*& novoLogradouro; // SpeedButton2
        QToolButton** buscaCEP;       // SpeedButton4
    };
    struct OpcoesGrupo {
        const char* nomeEstado = "cmbEstadoL";
        const char* nomeCidade = "cmbCidadeL";
        QString rotuloEstado = QStringLiteral("UF");
        QString rotuloLogradouro = QStringLiteral("Logradouro");
        TextoEstado texto = TextoEstado::Sigla;
        bool cepAoMontarLogradouro = true; // see the constructor
    };
    // Lays the group out inside `pai` (Caixa()) and gives the block that runs
    // it, its combos' changes and buttons' clicks wired as events of `form`.
    static std::unique_ptr<TCascataEndereco> Monta(TfrmSimples* form, QWidget* pai, db::Query* qry,
                                                   const Membros& m, const OpcoesGrupo& opcoes);
    QGroupBox* Caixa() const { return m_caixa; }

    // `qry` is the form's lookup query, reused by every loader. With
    // `cepAoMontarLogradouro` the street loader shows the selected street's CEP.
    TCascataEndereco(db::Query* qry, Controles controles, TextoEstado texto,
                     bool cepAoMontarLogradouro);

    // Street key -> its trimmed CEP, for the streets listed now.
    QMap<int, QString> Logradouro;

    // Loaders: each fills its combo from the selection of the ones above and
    // selects the key given (0: the first item).
    void MontaEstado(int idEstado);
    void MontaCidade(int idCidade);
    void MontaBairro(int idBairro);
    void MontaLogradouro(int idLogradouro);
    // The four loaders in order.
    void Carrega(int idEstado, int idCidade, int idBairro, int idLogradouro);
    // Shows the selected street's CEP (empty for none).
    void MostraCEP();
    int idLogradouro() const;

    // What a user's change of each combo does.
    void EstadoChange();
    void CidadeChange();
    void BairroChange();
    void LogradouroChange();

    // New district / new street: the registration opened in pick mode inside
    // the chosen city / district; the new one is selected on return.
    void NovoBairro();
    void NovoLogradouro();
    // The postal-code look-up: the address found is selected, the CEP and the
    // complement shown, the number cleared.
    void BuscaCEP();

    // Fills any state combo / the cities of the state selected in `estado`
    // (the birth place of a person uses them too).
    static void MontaEstadoEm(db::Query* qry, QComboBox* cmb, int idEstado, TextoEstado texto);
    static void MontaCidadeEm(db::Query* qry, QComboBox* cidade, const QComboBox* estado,
                              int idCidade);

private:
    static QGroupBox* MontaGrupo(QWidget* pai, const Membros& m, const OpcoesGrupo& o);
    // Runs the combos' changes and the clicks of the buttons given (any may
    // be null) as events of `form`.
    void Liga(TfrmSimples* form, QToolButton* novoBairro, QToolButton* novoLogradouro,
              QToolButton* buscaCEP);

    QGroupBox* m_caixa = nullptr;
    db::Query* m_qry;
    Controles m_c;
    TextoEstado m_texto;
    bool m_cepAoMontar;
};
