// Linked into the browser's test builds only (--pre-js): the fault named by
// the page's address (?fault=memory-once) becomes MURKLE_FAULT in the
// program's environment, where fault_injection.cpp reads it.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var fault = new URLSearchParams(location.search).get('fault');
  if (fault) ENV['MURKLE_FAULT'] = fault;
});
