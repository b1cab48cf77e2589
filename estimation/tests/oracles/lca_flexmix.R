# Latent class oracle: simulated two- and three-class data, aggregated to response patterns in
# order of first occurrence, fitted by flexmix (FLXMCmvbinary, pattern frequencies as weights) from
# many random starts. Prints C++ initialisers for lca_em_test.cpp / lca_run_test.cpp
# (lca_flexmix.inc). Run: Rscript lca_flexmix.R > lca_flexmix.inc
suppressMessages(library(flexmix))

emit_case <- function(name, sizes, probs, n, seed) {
  set.seed(seed)
  G <- length(sizes); k <- ncol(probs)
  cls <- sample(seq_len(G), n, replace = TRUE, prob = sizes)
  x <- t(sapply(cls, function(g) as.integer(runif(k) < probs[g, ])))
  key <- apply(x, 1, paste, collapse = "")
  pats <- unique(key)
  freq <- as.integer(table(factor(key, levels = pats)))
  X <- do.call(rbind, lapply(strsplit(pats, ""), as.integer))
  best <- NULL
  for (r in 1:30) {
    set.seed(1000 + r)
    fit <- try(flexmix(X ~ 1, k = G, model = FLXMCmvbinary(), weights = freq,
                       control = list(tolerance = 1e-13, iter.max = 20000, minprior = 0)),
               silent = TRUE)
    if (inherits(fit, "try-error") || fit@k != G) next
    if (is.null(best) || logLik(fit) > logLik(best)) best <- fit
  }
  P <- length(pats)
  prior <- best@prior
  par <- parameters(best)            # k x G
  post <- posterior(best)            # P x G
  ll <- as.numeric(logLik(best))
  npar <- attr(logLik(best), "df")
  cat(sprintf("// %s: G = %d, k = %d, N = %d, P = %d, flexmix df = %d\n", name, G, k, n, P, npar))
  cat(sprintf("const TLcaOracle k%s = {\n  %d, %d,\n  {", name, G, k))
  cat(paste0("\"", pats, "\"", collapse = ", "), "},\n  {")
  cat(paste(freq, collapse = ", "), "},\n")
  cat(sprintf("  %.15gL, %.15gL, %.15gL,\n", ll, AIC(best), BIC(best)))
  cat("  {", paste(sprintf("%.15gL", prior), collapse = ", "), "},\n")
  cat("  {", paste(sprintf("%.15gL", as.vector(par)), collapse = ", "), "},  // class by class\n")
  cat("  {", paste(sprintf("%.15gL", as.vector(t(post))), collapse = ", "), "}};  // pattern by pattern\n\n")
}

emit_case("TwoClass", c(0.6, 0.4),
          rbind(c(0.85, 0.80, 0.75, 0.70, 0.65), c(0.20, 0.25, 0.30, 0.35, 0.40)), 600, 20261)
emit_case("ThreeClass", c(0.5, 0.3, 0.2),
          rbind(c(0.9, 0.85, 0.8, 0.8, 0.75, 0.9), c(0.1, 0.2, 0.15, 0.2, 0.1, 0.25),
                c(0.9, 0.8, 0.2, 0.1, 0.85, 0.15)), 900, 20262)
