#pragma once
#include <QStringList>

// A form whose list is searched by a text the user types, under one of some
// search options. It runs a search as its own button does, so every such
// form of the registry can be driven alike (the search tests walk them all).
class IBuscaPorTexto {
public:
    virtual ~IBuscaPorTexto() = default;
    // The options' titles, in the order the form offers them.
    virtual QStringList OpcoesDeBusca() const = 0;
    // True when the option compares the text as text (a "%" or "_" typed
    // matches only itself), the rule; false for the few options where the
    // user types a LIKE pattern (the README names them).
    virtual bool BuscaComoTexto(int opcao) const = 0;
    // Searches with option `opcao` for `texto`, as the form's button does.
    virtual void Busca(int opcao, const QString& texto) = 0;
    // The rows the last search shows.
    virtual int Encontrados() const = 0;
};
