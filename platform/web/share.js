// Scenes in links. "Share" makes a link to this page whose fragment carries the
// current scene: the bytes of its scene file, deflated, in URL-safe base64. A page
// opened from such a link starts with that scene, checked as any load, and offers to
// keep it among the player's scenes; a link pasted into a running page opens its scene
// there, as a load that can be undone. The scene goes nowhere but into the link:
// nothing here makes a network request, and the fragment never reaches a server.
// Loaded after page.js (its Module, page, bar, say and the scene calls) and before
// tumble.js.
'use strict';

(() => {
  const KEY = 'scene';  // the fragment's field: #scene=...
  const REFUSED = 'This link was refused: ';
  const NOTHING_CHANGED = '. Nothing was changed';

  // ---- The link's form ----------------------------------------------------------

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Null for anything but URL-safe base64 without padding.
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The inflated bytes, or null once they pass `room` (a link made to be huge is not
  // inflated whole). A damaged stream throws.
  async function inflate(bytes, room) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const out = new Uint8Array(room);
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return out.slice(0, size);
      if (size + value.length > room) {
        reader.cancel().catch(() => {});
        return null;
      }
      out.set(value, size);
      size += value.length;
    }
  }

  // The page's own address with the scene in its fragment.
  async function linkTo(bytes) {
    const here = new URL(location.href);
    here.hash = KEY + '=' + toBase64Url(await deflate(bytes));
    return here.href;
  }

  // The scene bytes a link's field carries: { bytes } or { refused: why }. Nothing
  // longer than a deflated scene file can be is decoded at all.
  async function decodeField(text, room) {
    if (typeof DecompressionStream === 'undefined') return { refused: 'this browser cannot read share links' };
    const damaged = { refused: SCENE_RESULT[1] };  // as a damaged file is refused
    if (text.length > 2 * room) return damaged;
    const packed = fromBase64Url(text);
    if (!packed) return damaged;
    try {
      const bytes = await inflate(packed, room);
      return bytes ? { bytes } : damaged;
    } catch (error) {
      return damaged;
    }
  }

  // The field of the address's fragment, or null; the fragment is then taken off the
  // address bar, so that a reload does not open the link again.
  function takeField() {
    const field = new URLSearchParams(location.hash.slice(1)).get(KEY);
    if (field === null) return null;
    history.replaceState(history.state, '', location.pathname + location.search);
    return field;
  }

  // The scene check of a load: the reason a scene is refused, or null.
  function refusal(bytes) {
    const check = checkScene(bytes);
    return check === 0 ? null : (SCENE_RESULT[check] || 'it cannot be read');
  }

  // ---- Keeping a scene from a link ----------------------------------------------

  let keepControl = null;

  function offerKeep(bytes) {
    say('A scene from a link is shown');
    if (test) return;
    if (keepControl) keepControl.remove();
    keepControl = bar.add('Keep scene', async () => {
      keepControl.disabled = true;
      const [name, problem] = await storeScene(bytes);
      if (!name) {
        keepControl.disabled = false;
        return say('The scene from the link' + problem, true);
      }
      keepControl.remove();
      keepControl = null;
      say('The scene from the link was kept as ' + name);
    }, { title: 'Add it to the load page as a scene file of its own' });
  }

  // ---- A link the page starts from ----------------------------------------------

  // Decoded while the program loads (it waits for the result); checked and handed
  // over once its runtime is up, before its first frame.
  function startFromLink(field) {
    let decoded = null;
    Module.preRun.push(() => {
      Module.addRunDependency('link');
      decodeField(field, Module._Web_SceneRoom()).then((result) => {
        decoded = result;
        Module.removeRunDependency('link');
      });
    });
    const initialized = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      if (initialized) initialized();
      const why = decoded.refused || refusal(decoded.bytes);
      if (why) return say(REFUSED + why + NOTHING_CHANGED, true);
      if (!withBytesIn(decoded.bytes, (at, size) => Module._Web_StartScene(at, size))) {
        return say(REFUSED + SCENE_RESULT[2] + NOTHING_CHANGED, true);
      }
      offerKeep(decoded.bytes);
    };
  }

  // ---- A link pasted into the running page --------------------------------------

  // The scene replaces the world at the end of a frame, as a load from the load page
  // would; a save or load page that is open keeps the world as it is.
  async function openLink() {
    const field = takeField();
    if (field === null || !Module.calledRun || page.hasEnded) return;
    const decoded = await decodeField(field, Module._Web_SceneRoom());
    const why = decoded.refused || refusal(decoded.bytes);
    if (why) return say(REFUSED + why + NOTHING_CHANGED, true);
    page.frameTasks.push(() => {
      if (Module._Web_PageOpen()) return say(REFUSED + 'a save or load page was open' + NOTHING_CHANGED, true);
      if (!withBytesIn(decoded.bytes, (at, size) => Module._Web_OpenScene(at, size))) {
        return say(REFUSED + SCENE_RESULT[2] + NOTHING_CHANGED, true);
      }
      offerKeep(decoded.bytes);
    });
  }

  // ---- Share --------------------------------------------------------------------

  // The live scene's file bytes are taken at the end of a frame, while no save or load
  // page is open.
  function share() {
    if (typeof CompressionStream === 'undefined') return say('This browser cannot make share links', true);
    const failed = () => say('The link could not be made', true);
    page.frameTasks.push(() => {
      if (Module._Web_PageOpen()) return say('Close the save or load page to share the scene', true);
      const bytes = bytesOut((sizeAt) => Module._Web_ShareScene(sizeAt));
      if (!bytes) return failed();
      linkTo(bytes).then(showLink, failed);
    });
  }

  // The panel that holds the link: copy it, hand it to the system's share sheet where
  // there is one, or close it.
  function showLink(url) {
    const panel = linkPanel();
    const field = panel.querySelector('input');
    field.value = url;
    panel.hidden = false;
    field.focus();
    field.select();
    say('Anyone who opens this link sees the scene as it is now');
  }

  let panel = null;

  function linkPanel() {
    if (panel) return panel;
    panel = document.createElement('div');
    panel.id = 'share';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', 'Link to this scene');
    const field = document.createElement('input');
    field.readOnly = true;
    field.setAttribute('aria-label', 'Link to this scene');
    const buttons = document.createElement('div');
    const button = (label, run) => {
      const control = document.createElement('button');
      control.type = 'button';
      control.textContent = label;
      control.addEventListener('click', run);
      buttons.append(control);
    };
    button('Copy', () => copy(field));
    if (navigator.share) button('Send…', () => navigator.share({ title: 'Tumble', url: field.value }).catch(() => {}));
    button('Close', () => { panel.hidden = true; });
    panel.append(field, buttons);
    document.body.append(panel);
    return panel;
  }

  function copy(field) {
    const copied = () => say('The link is copied');
    const select = () => { field.focus(); field.select(); say('Select the link and copy it'); };
    if (!navigator.clipboard || !navigator.clipboard.writeText) return select();
    navigator.clipboard.writeText(field.value).then(copied, select);
  }

  // ---- Start ----------------------------------------------------------------------

  const field = takeField();
  if (field !== null) startFromLink(field);
  window.addEventListener('hashchange', openLink);
  if (!test) bar.add('Share', share, { title: 'A link that carries this scene' });
})();
