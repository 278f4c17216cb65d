// release.js - what dist.py adds to the page: its files' hashed names, the version, the service worker.
// Runs after the page's own script has made Module and before the game's script starts.
(function() {
  var FILES = @FILES@;  // the name the game asks for -> the name that carries its contents' hash
  Module.locateFile = function(path, prefix) { return prefix + (FILES[path] || path); };
  var version = document.createElement('small');
  version.id = 'korvane-version';
  version.textContent = 'v@VERSION@';
  version.style.cssText = 'font-size: 10px; color: #777; pointer-events: none';
  (document.getElementById('bar') || document.body).appendChild(version);
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function(e) { console.error('no offline play: ' + e); });
    });
  }
})();
